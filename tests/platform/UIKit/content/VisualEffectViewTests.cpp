/*
 * Checks that a blur effect view mixes what lies behind it and passes its style on to its layer.
 * The fixture puts a hard red and blue edge at x = 100, and edgeProfile turns a snapshot of it
 * into a row of numbers that can be compared with and without the blur. The other tests read the
 * blur radius and tint from the layer instead of from pixels.
 */
#include "ContentFixture.h"

#include <UIKit/UIViewRendering.h>
#include <UIKit/UIVisualEffectView.h>

using namespace ContentTesting;

struct VisualEffectViewTests : UIKitTesting::UIKitFixture {
    Ref<UIView> scene;

    // 200 × 100: red on the left half, blue on the right.
    void SetUp() override
    {
        // Runs first, because the scene is attached to root at the end of this method.
        UIKitFixture::SetUp();
        scene = make<UIView>(CGRectMake(0, 0, 200, 100));
        auto left = make<UIView>(CGRectMake(0, 0, 100, 100));
        left->setBackgroundColor(UIColor::redColor());
        auto right = make<UIView>(CGRectMake(100, 0, 100, 100));
        right->setBackgroundColor(UIColor::blueColor());
        scene->addSubview(left);
        scene->addSubview(right);
        root->view()->addSubview(scene);
    }

    // Red minus blue along the middle row, from x = 80 to 120.
    std::vector<int> edgeProfile()
    {
        auto shot = UIViewSnapshotImage(*scene, 1);
        std::vector<int> profile;
        // Nine samples, where index i is x = 80 + 5i: index 3 is 95, index 4 is the edge at 100
        // and index 5 is 105.
        for (std::size_t x = 80; x <= 120; x += 5) {
            Pixel p = pixelAt(*shot->CGImage(), x, 50);
            // Pure red gives 255, pure blue -255 and an even mix about 0.
            profile.push_back(p.r - p.b);
        }
        return profile;
    }
};

TEST_F(VisualEffectViewTests, BlurTurnsTheEdgeBehindItIntoAGradient)
{
    auto sharp = edgeProfile();
    EXPECT_GT(sharp.front(), 250);
    EXPECT_LT(sharp.back(), -250);
    EXPECT_GT(sharp[3], 250) << "x = 95 is still pure red without the blur";

    auto blur = make<UIVisualEffectView>(UIBlurEffect::effectWithStyle(UIBlurEffectStyle::systemUltraThinMaterialDark));
    // Covers x = 50 to 150, so each sample lies at least 30 points inside the blur's own edges.
    blur->setFrame(CGRectMake(50, 0, 100, 100));
    scene->addSubview(blur);
    auto blurred = edgeProfile();
    for (std::size_t i = 1; i < blurred.size(); ++i)
        EXPECT_LE(blurred[i], blurred[i - 1]) << "falls steadily from red to blue at " << i;
    EXPECT_LT(blurred[3], 200) << "x = 95 now mixes in blue";
    EXPECT_GT(blurred[5], -200) << "x = 105 mixes in red";
    EXPECT_LT(std::abs(blurred[4]), 60) << "the edge itself is half and half";
}

TEST_F(VisualEffectViewTests, EffectStyleRadiusAndTintAreKeptAndSettable)
{
    auto view = make<UIVisualEffectView>(CGRectMake(0, 0, 60, 60));
    EXPECT_EQ(view->blurStyle(), std::nullopt);
    EXPECT_EQ(view->layer()->backdropBlurRadius(), 0);
    // The raw value 11 is kept and read back as it is, while 99 further down falls back to
    // regular.
    view->setEffect(UIBlurEffect::effectWithStyle(static_cast<UIBlurEffectStyle>(11L)));
    EXPECT_EQ(view->blurStyle(), 11);
    EXPECT_GT(view->layer()->backdropBlurRadius(), 0);
    CGColor light = view->layer()->backdropTintColor();
    view->setEffect(UIBlurEffect::effectWithStyle(UIBlurEffectStyle::systemUltraThinMaterialDark));
    CGColor dark = view->layer()->backdropTintColor();
    EXPECT_GT(light.red, 0.8);
    EXPECT_LT(dark.red, 0.2);
    EXPECT_EQ(UIBlurEffect::effectWithStyle(static_cast<UIBlurEffectStyle>(99L))->style(), UIBlurEffectStyle::regular);

    auto label = make<UIView>(CGRectMake(0, 0, 10, 10));
    view->contentView()->addSubview(label);
    view->setFrame(CGRectMake(0, 0, 80, 40));
    // Forces the layout now, so the content view's new frame can be read on the next line.
    view->layoutIfNeeded();
    EXPECT_EQ(view->contentView()->frame(), CGRectMake(0, 0, 80, 40)) << "the content view fills the effect view";
    view->setEffect(nullptr);
    EXPECT_EQ(view->layer()->backdropBlurRadius(), 0);
}

TEST_F(VisualEffectViewTests, AdaptiveStylesFollowTheAppearance)
{
    auto view = make<UIVisualEffectView>(UIBlurEffect::effectWithStyle(UIBlurEffectStyle::systemMaterial));
    root->view()->addSubview(view);
    CGColor light = view->layer()->backdropTintColor();
    UIScreen::mainScreen()->setDeviceUserInterfaceStyle(UIUserInterfaceStyle::dark);
    // Lets the appearance change reach the view before its tint is read again.
    settle();
    CGColor dark = view->layer()->backdropTintColor();
    // The main screen is shared, so the light style is put back for the tests that follow.
    UIScreen::mainScreen()->setDeviceUserInterfaceStyle(UIUserInterfaceStyle::light);
    EXPECT_GT(light.red, dark.red + 0.5);
}
