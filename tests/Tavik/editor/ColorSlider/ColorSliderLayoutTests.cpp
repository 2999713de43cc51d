// The slider on screen: the bar filling it with rounded ends, the marker placed from the written
// colour and sized across the bar, the enlarged touch area, and the bar's pixels.
#include "ColorSliderFixture.h"

#include <Tavik/ui/ViewSnapshot.h>

#include <QuartzCore/CAGradientLayer.h>

using namespace ColorSliderTesting;

namespace {

using ColorSliderLayout = ColorSliderFixture;

// A new slider in the container at `frame`, given `color` before its first layout.
Ref<ColorSlider> placedSlider(UIView& container, COrientation orientation, CGRect frame, const UIColor& color)
{
    // The same order as in the fixture: the colour is set before the first layout, so the marker's
    // place follows from `color`. The slider stays in the container until the caller removes it.
    auto slider = make<ColorSlider>(orientation, DefaultPreviewView::Side::left);
    slider->setColor(color);
    container.addSubview(slider);
    slider->setFrame(frame);
    container.layoutIfNeeded();
    return slider;
}

struct Pixel {
    int r, g, b, a;
};
std::ostream& operator<<(std::ostream& out, const Pixel& p) { return out << "rgba(" << p.r << ", " << p.g << ", " << p.b << ", " << p.a << ")"; }

// Takes a position in points and truncates to the pixel containing it: at scale 3, (7.5, 2.5)
// reads pixel (22, 7). The position must lie inside the image, as nothing is checked here.
Pixel pixelAt(const UIImage& image, CGFloat x, CGFloat y)
{
    const std::uint8_t* p = image.CGImage()->pixel(std::size_t(x * image.scale()), std::size_t(y * image.scale()));
    return { p[0], p[1], p[2], p[3] };
}

} // namespace

TEST_F(ColorSliderLayout, TheBarFillsTheSliderWithRoundedEndsAndAWhiteBorder)
{
    auto bar = slider->gradientView();
    EXPECT_EQ(bar->frame(), CGRectMake(0, 0, 15, 190));
    // Half the shorter side: 15 / 2.
    EXPECT_EQ(bar->layer()->cornerRadius(), 7.5);
    EXPECT_EQ(bar->layer()->borderWidth(), 2);
    EXPECT_EQ(bar->layer()->borderColor(), UIColor::whiteColor().CGColor());
    EXPECT_TRUE(bar->layer()->masksToBounds());
    EXPECT_FALSE(bar->isUserInteractionEnabled());
    EXPECT_FALSE(marker->isUserInteractionEnabled());
    EXPECT_EQ(slider->subviews(), (std::vector<Ref<UIView>> { bar, marker })) << "the marker lies above the bar";

    auto& layer = bar->gradientLayer();
    layer.displayIfNeeded(); // the display pass, which the frame loop runs before drawing
    EXPECT_EQ(layer.startPoint(), CGPointMake(0.5, 0));
    EXPECT_EQ(layer.endPoint(), CGPointMake(0.5, 1));
    // An assertion that stops the test, because front(), back() and index 5 below need the stops
    // to exist.
    ASSERT_EQ(layer.colors().size(), 13u) << "the display pass handed the stops to the layer";
    EXPECT_EQ(layer.colors().front(), UIColor::whiteColor().CGColor());
    EXPECT_EQ(layer.colors().back(), UIColor::blackColor().CGColor());
    EXPECT_EQ(*layer.locations(), bar->gradient().locations);

    // A paler bar is rebuilt and shown at the next display pass.
    bar->setSaturation(0.5);
    layer.displayIfNeeded();
    // Stop 0 is white, so the hues begin at stop 1; in steps of 0.1, stop 5 has hue 0.4. Only the
    // saturation differs from the full-strength bar.
    EXPECT_EQ(bar->gradient().colors[5], (HSBColor { 0.4, 0.5, 1 }));
    EXPECT_EQ(layer.colors()[5], UIColor::colorWithHue(0.4, 0.5, 1, 1).CGColor());

    // Without the automatic radius the layout leaves the corners alone.
    bar->setAutomaticallyAdjustsCornerRadius(false);
    bar->layer()->setCornerRadius(2);
    // Doubling the width would give a radius of 15 if the automatic rule still applied, so a
    // radius of 2 afterwards shows that layout left it alone.
    slider->setFrame(CGRectMake(342.5, 327, 30, 190));
    container->layoutIfNeeded();
    EXPECT_EQ(bar->layer()->cornerRadius(), 2);
}

TEST_F(ColorSliderLayout, TheMarkerIsPlacedFromTheWrittenColourAndSizedAcrossTheBar)
{
    // White as the platform reports it has hue 0: the start of the bar.
    EXPECT_EQ(marker->center(), CGPointMake(7.5, 0));
    // Across the bar the marker is 10 points larger than the slider: 15 + 10 = 25. Along the bar
    // it is 25 as well, which makes it round.
    EXPECT_EQ(marker->bounds().size, CGSizeMake(25, 25)) << "a 15-wide slider has a round 25-point marker";
    EXPECT_EQ(marker->layer()->cornerRadius(), 12.5);
    // The coloured disc is inset by 3 points on each side: 25 - 6 = 19, with half of that, 9.5, as
    // its radius.
    EXPECT_EQ(marker->colorView()->frame(), CGRectMake(3, 3, 19, 19));
    EXPECT_EQ(marker->colorView()->layer()->cornerRadius(), 9.5);

    struct Case {
        const char* what;
        UIColor color;
        CGFloat expectedY;
    } cases[] {
        { "hue 0.3: where the bar shows that hue", UIColor::colorWithHue(0.3, 1, 1, 1), 0.36 * 190 },
        { "a grey (hue 0, as the platform reports it): the start of the bar", UIColor::colorWithWhite(0.7, 1), 0 },
        { "pure red: hue 0, the start of the bar", UIColor::redColor(), 0 },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        auto placed = placedSlider(*container, COrientation::vertical, CGRectMake(100, 300, 15, 190), row.color);
        EXPECT_NEAR(placed->previewView()->center().x, 7.5, 1e-12);
        // The spectrum starts at 0.15 of the length and covers 0.7 of it, so hue 0.3 sits at 0.15
        // + 0.7 * 0.3 = 0.36, or y 68.4. Hue 0 does not follow that formula during layout: it
        // gives y 0, not 28.5.
        EXPECT_NEAR(placed->previewView()->center().y, row.expectedY, 1e-9);
        EXPECT_EQ(placed->previewView()->bounds().size, CGSizeMake(25, 25));
        // The next row uses the same frame, so the slider is taken out before another is added.
        placed->removeFromSuperview();
    }

    // Where a colour sits, for the greys the layout never reaches with hue 0 as well.
    EXPECT_DOUBLE_EQ(slider->colorFraction({ 0, 0, 0.2 }), 1 - 0.075);
    // Colours without saturation go to the middle of an end band, 0.075 being half of 0.15.
    // Brightness up to and including 0.5 selects the black end, anything above it the white end;
    // the hue plays no part.
    EXPECT_DOUBLE_EQ(slider->colorFraction({ 0.5, 0, 0.5 }), 1 - 0.075) << "brightness 0.5 is dark";
    EXPECT_DOUBLE_EQ(slider->colorFraction({ 0.5, 0, 0.51 }), 0.075);
    // A saturated colour uses the spectrum formula: 0.15 + 0.7 * 1 = 0.85, where the black band
    // begins.
    EXPECT_DOUBLE_EQ(slider->colorFraction({ 1, 1, 1 }), 0.85);
}

TEST_F(ColorSliderLayout, WritingTheColourLaterDoesNotMoveTheMarker)
{
    // Hue 0.6 would belong at 0.15 + 0.7 * 0.6 = 0.57 of the bar, y 108.3, if the marker were
    // placed again.
    slider->setColor(UIColor::colorWithHue(0.6, 1, 1, 1));
    // Forces another layout pass, so the test covers layout as well as the setter: neither may
    // move the marker after the first placement.
    slider->setNeedsLayout();
    container->layoutIfNeeded();
    EXPECT_EQ(marker->center(), CGPointMake(7.5, 0));
    EXPECT_EQ(marker->colorView()->backgroundColor()->CGColor(), UIColor::colorWithHue(0.6, 1, 1, 1).CGColor());
}

TEST_F(ColorSliderLayout, HorizontalMarkerAndAMarkerLeftAlone)
{
    // Hue 0.5 falls at fraction 0.5 of the bar, now measured along the width of 200.
    auto across = placedSlider(*container, COrientation::horizontal, CGRectMake(100, 600, 200, 20), UIColor::colorWithHue(0.5, 1, 1, 1));
    EXPECT_NEAR(across->previewView()->center().x, 0.5 * 200, 1e-9);
    EXPECT_EQ(across->previewView()->center().y, 10);
    // The axes swap roles: 25 along the bar, and 20 + 10 = 30 across it.
    EXPECT_EQ(across->previewView()->bounds().size, CGSizeMake(25, 30));
    EXPECT_EQ(across->gradientView()->gradientLayer().startPoint(), CGPointMake(0, 0.5));
    EXPECT_EQ(across->gradientView()->gradientLayer().endPoint(), CGPointMake(1, 0.5));
    EXPECT_EQ(across->gradientView()->layer()->cornerRadius(), 10);

    auto keeps = make<ColorSlider>(COrientation::vertical, DefaultPreviewView::Side::left);
    // Must be off before the first layout, which would otherwise replace the 40-point bounds with
    // 25 by 25.
    keeps->setAutoresizesSubviews(false);
    keeps->previewView()->setBounds(CGRectMake(0, 0, 40, 40));
    container->addSubview(keeps);
    keeps->setFrame(CGRectMake(10, 100, 15, 190));
    container->layoutIfNeeded();
    EXPECT_EQ(keeps->previewView()->bounds().size, CGSizeMake(40, 40)) << "autoresizesSubviews off: its size is the caller's";

    auto bare = placedSlider(*container, COrientation::vertical, CGRectMake(50, 100, 15, 190), UIColor::blueColor());
    (void)bare;
    // The marker is optional; without one the bar is the only subview.
    auto none = make<ColorSlider>(COrientation::vertical, nullptr);
    container->addSubview(none);
    none->setFrame(CGRectMake(60, 100, 15, 190));
    container->layoutIfNeeded();
    EXPECT_EQ(none->subviews().size(), 1u);
    none->centerPreviewAt({ 3, 4 }); // nothing to place
    // Starts on this slider's bar, which covers x 60...75 and y 100...290. The slider before it
    // also reaches x 67 with its enlarged touch area, but this one was added last and is hit
    // first. The drag ends in the container's bottom-right corner, which gives saturation 1 and
    // brightness 0.
    UITouchSynthesis::drag({ 67, 150 }, { 390, 844 }, 0.1, 2);
    EXPECT_EQ(none->internalColor().saturation, 1) << "a slider without a marker still tracks";
    EXPECT_EQ(none->internalColor().brightness, 0);
}

// The touch area is the bounds grown by 10 points on each side, but at least 44 points wide. Here
// 15 + 20 = 35 is too narrow, so the width becomes 44 around x 350; the height is 190 + 20 = 210.
TEST_F(ColorSliderLayout, TheTouchAreaIsFortyFourByTwoHundredAndTen)
{
    // The slider covers window x 342.5...357.5 and y 327...517; its touch area 328...372 by
    // 317...527, half-open like every rectangle.
    struct Case {
        CGPoint at;
        bool hitsSlider;
    } cases[] {
        { { 350, 420 }, true },
        { { 328, 420 }, true },
        { { 327.9, 420 }, false },
        { { 371.9, 420 }, true },
        { { 372, 420 }, false },
        { { 350, 317 }, true },
        { { 350, 316.9 }, false },
        { { 350, 526.9 }, true },
        { { 350, 527 }, false },
        { { 329, 318 }, true },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::Message() << "at " << row.at.x << ", " << row.at.y);
        // The comparison is with the slider itself: bar and marker take no interaction, so a touch
        // on them does not stop at a subview.
        EXPECT_EQ(window->hitTest(row.at, nullptr) == slider, row.hitsSlider);
    }

    // A touch down in the enlarged area is the slider's.
    UITouchSynthesis::tap({ 330, 325 });
    EXPECT_EQ(recorder->take(), (std::vector<std::string> { "touchDown", "valueChanged", "touchUpInside" }));
    // y 325 is above the bar's top at 327, so the touch counts as the start of the bar, which is
    // white.
    EXPECT_EQ(slider->internalColor(), HSBColor::white);

    // Hidden, it answers nothing.
    slider->setHidden(true);
    // The first point is on the bar, the second only in the enlarged area, so hiding has to switch
    // off both.
    EXPECT_NE(window->hitTest({ 350, 420 }, nullptr), slider);
    EXPECT_NE(window->hitTest({ 330, 420 }, nullptr), slider);

    // A larger slider grows by 10 points on each side.
    slider->setHidden(false);
    // 60 + 20 = 80 exceeds the 44-point minimum, so the area now runs from x 290 to 370.
    slider->setFrame(CGRectMake(300, 327, 60, 190));
    EXPECT_EQ(window->hitTest({ 290.5, 420 }, nullptr), slider);
    EXPECT_NE(window->hitTest({ 289.5, 420 }, nullptr), slider);
}

TEST_F(ColorSliderLayout, TheBarDrawsWhiteThenTheSpectrumThenBlack)
{
    auto image = renderedImage(*slider->gradientView());
    // Both assertions stop the test, since the samples below dereference the image and assume its
    // size in points.
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->size(), CGSizeMake(15, 190));
    struct Case {
        const char* what;
        CGFloat y; // along the middle of the bar
        bool (*check)(const Pixel&);
    } cases[] {
        { "just under the top border: nearly white", 2.5, [](const Pixel& p) { return p.r == 255 && p.g > 225 && p.b > 225; } },
        { "end of the white band: red", 0.157 * 190, [](const Pixel& p) { return p.r > 240 && p.g < 30 && p.b < 30; } },
        { "hue 0.3: green", 0.36 * 190, [](const Pixel& p) { return p.g > 240 && p.r < 80 && p.b < 20; } },
        { "hue 0.5: cyan", 0.5 * 190, [](const Pixel& p) { return p.r < 20 && p.g > 240 && p.b > 240; } },
        { "hue 0.7: violet-blue", 0.64 * 190, [](const Pixel& p) { return p.b > 240 && p.g < 20 && p.r > 40 && p.r < 110; } },
        { "the black band: dark red", 0.95 * 190, [](const Pixel& p) { return p.r < 100 && p.g < 10 && p.b < 15; } },
        { "just above the bottom border: nearly black", 187.5, [](const Pixel& p) { return p.r < 25 && p.g < 10 && p.b < 10; } },
    };
    // The limits follow from the stops. At y 2.5 the bar is 2.5 / 28.5, about 9 per cent, of the
    // way from white to red, so green is near 233. Hue 0.3 leaves red at about 51. At 0.95 the
    // black band is two thirds done, so red is near 85.
    for (const auto& row : cases) {
        Pixel p = pixelAt(*image, 7.5, row.y);
        EXPECT_TRUE(row.check(p)) << row.what << ": " << p;
        EXPECT_EQ(p.a, 255) << row.what;
    }
    // Half-way down, where the side is straight, x 0.5 lies within the 2-point border.
    Pixel border = pixelAt(*image, 0.5, 95);
    EXPECT_TRUE(border.r == 255 && border.g == 255 && border.b == 255) << "the white border: " << border;
    // (0.2, 0.2) is about 10.3 points from the corner circle's centre at (7.5, 7.5), beyond its
    // radius of 7.5.
    EXPECT_EQ(pixelAt(*image, 0.2, 0.2).a, 0) << "the rounded end leaves the corner clear";
}
