// The status toast routine: what it builds and how long it stays.
#include "IndicatorFixture.h"

#include <Tavik/indicator/StatusToast.h>

#include <UIKit/UIImageView.h>
#include <UIKit/UIViewRendering.h>

using namespace IndicatorTesting;

// These tests call showIndicator, then find the toast it made among the window's subviews and
// check it from three sides: its settings and timing, the pixels it puts on screen, and its
// handling of a symbol that does not exist. The pixel test takes a snapshot once the 0.6 s
// entrance is over and counts matching pixels inside rectangles given in window points. Timing
// follows the indicator's own: 0.6 s in, one second of stay, 0.6 s out.
TEST_F(IndicatorFixture, StatusToastSlidesInFromTheTopStaysASecondAndLeavesWithoutHaptic)
{
    const UIColor yellow = UIColor::systemYellowColor();
    showIndicator("Flash", "On", "bolt.fill", yellow);
    auto shown = indicators();
    ASSERT_EQ(shown.size(), 1u);
    auto toast = shown.front();

    EXPECT_EQ(toast->presentSide, HUDIndicatorPresentSide::top);
    EXPECT_EQ(toast->layout->iconSize, CGSizeMake(24, 24));
    EXPECT_EQ(toast->layout->margins, (UIEdgeInsets { 12, 15, 8, 15 }));
    EXPECT_EQ(toast->titleLabel->textColor().CGColor(), UIColor::whiteColor().CGColor());
    EXPECT_EQ(toast->subtitleLabel->textColor().CGColor(), UIColor::whiteColor().CGColor());
    auto icon = cast<UIImageView>(toast->iconView);
    ASSERT_NE(icon, nullptr);
    ASSERT_NE(icon->image(), nullptr);
    EXPECT_EQ(icon->image()->symbolName(), "bolt.fill");
    EXPECT_EQ(icon->tintColor().CGColor(), yellow.CGColor());
    EXPECT_EQ(icon->frame().size, CGSizeMake(24, 24));
    EXPECT_NE(toast->dragRecognizer(), nullptr);
    EXPECT_TRUE(DeviceLog::events("haptic").empty());

    EXPECT_EQ(presentedTy(*toast), -97) << "starts above the top edge";
    advance(0.6);
    EXPECT_NEAR(presentedTy(*toast), 44, 1e-6);
    // The clock stands at 1.59, just short of the exit at 1.6; the next step ends at 2.21, past
    // its end at 2.2.
    advance(0.99);
    EXPECT_EQ(ty(*toast), 44);
    advance(0.02 + 0.6);
    EXPECT_TRUE(indicators().empty());
}

namespace {

// Pixels of `image` (points of the window) inside `rect` that pass `test`.
template<class Test>
int countPixels(const UIImage& image, CGRect rect, Test test)
{
    const CGImage& bitmap = *image.CGImage();
    double scale = image.scale();
    int count = 0;
    // Points become pixels through the scale, and the far edges are cut at the bitmap's size. At a
    // scale of 3, a strip from y 64 to 74 covers rows 192 to 221.
    for (std::size_t y = std::size_t(rect.origin.y * scale); y < std::size_t(CGRectGetMaxY(rect) * scale) && y < bitmap.height(); ++y)
        for (std::size_t x = std::size_t(rect.origin.x * scale); x < std::size_t(CGRectGetMaxX(rect) * scale) && x < bitmap.width(); ++x) {
            const std::uint8_t* p = bitmap.pixel(x, y);
            count += test(p[0], p[1], p[2]) ? 1 : 0;
        }
    return count;
}

// A null target converts to window coordinates, the space of the snapshot, with the toast's
// translation included.
CGRect inWindow(const UIView& view) { return view.convertRectToView(view.bounds(), nullptr); }

} // namespace

TEST_F(IndicatorFixture, StatusToastOnScreenIsADarkPillWithWhiteTextsAndATintedIcon)
{
    // The white behind the toast gives the blur something to darken and the area outside a known
    // colour.
    root->view()->setBackgroundColor(UIColor::whiteColor());
    showIndicator("Flash", "On", "bolt.fill", UIColor::colorWithRed(1, 0.8, 0, 1));
    advance(0.6);
    auto toast = indicators().at(0);
    auto shot = UIViewSnapshotImage(*window);
    ASSERT_NE(shot, nullptr);

    auto white = [](int r, int g, int b) { return r > 235 && g > 235 && b > 235; };
    // The dark blur at 0.8 over white reads as a mid-dark grey.
    auto dark = [](int r, int g, int b) { return r < 150 && g < 150 && b < 150; };
    // The tint (1, 0.8, 0) is about (255, 204, 0) and passes, while white fails on blue, so no
    // pixel counts as both.
    auto yellow = [](int r, int g, int b) { return r > 200 && g > 150 && b < 80; };

    CGRect pill = inWindow(*toast);
    // The pill is centred, (390 - 196) / 2 = 97, and sits at the visible position of 44.
    ASSERT_EQ(pill, CGRectMake(97, 44, 196, 50));
    // A strip of the pill between the icon and the texts: the blur darkens the white behind.
    CGRect strip = CGRectMake(pill.origin.x + 50, pill.origin.y + 20, 10, 10);
    // The second count accepts every pixel, so equality means the whole strip is dark.
    EXPECT_EQ(countPixels(*shot, strip, dark), countPixels(*shot, strip, [](int, int, int) { return true; }));
    // Outside the pill the background stays white.
    EXPECT_GT(countPixels(*shot, CGRectMake(10, 60, 20, 20), white), 0);
    // This patch ends at x = 30, well left of the pill at 97. The count of white above shows that
    // the patch holds pixels at all, without which a zero here would prove nothing.
    EXPECT_EQ(countPixels(*shot, CGRectMake(10, 60, 20, 20), dark), 0);

    EXPECT_GT(countPixels(*shot, inWindow(*toast->titleLabel), white), 20) << "white title";
    EXPECT_GT(countPixels(*shot, inWindow(*toast->subtitleLabel), white), 10) << "white message";
    EXPECT_GT(countPixels(*shot, inWindow(*toast->iconView), yellow), 20) << "tinted icon";
    // The tint has to replace the symbol's colour completely, leaving no white inside the icon.
    EXPECT_EQ(countPixels(*shot, inWindow(*toast->iconView), white), 0);
}

TEST_F(IndicatorFixture, StatusToastWithAnUnknownSymbolSaysSoAndShowsNoImage)
{
    showIndicator("Saved", "Photo", "no.such.symbol", UIColor::whiteColor());
    EXPECT_TRUE(log.contains("showIndicator: no system image named no.such.symbol"));
    auto shown = indicators();
    ASSERT_EQ(shown.size(), 1u);
    auto icon = cast<UIImageView>(shown.front()->iconView);
    // The image view is still created and only its image is missing, so the toast appears with its
    // texts.
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->image(), nullptr);
}
