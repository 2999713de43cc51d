// The enable switch as a user meets it: what it shows with nothing stored, what a tap on either
// circle stores and shows (with the haptic and the bounce), its colours across an appearance
// change, and a touch that never lifts.
#include "PrefsBundleFixture.h"

#include <QuorvaneKit/QVColours.h>
#include <QuorvaneKit/QVViewLayout.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIImage.h>

namespace {

struct TVKToggleViewTest : PrefsBundleFixture {
    Ref<UIView> container;
    Ref<TVKToggleView> toggle;

    // The view as the home page places it: pinned into a 130-point container.
    void build()
    {
        container = make<UIView>(CGRectMake(0, 200, 390, 130));
        root->view()->addSubview(container);
        toggle = make<TVKToggleView>(CGRectZero);
        container->addSubview(toggle);
        QVViewLayout::fill(*toggle);
        advance(0.1);
        DeviceLog::clear();
    }
    CGFloat scaleShown(const Ref<UIView>& view) { return view->layer()->presentationLayer()->affineTransform().a; }
    float alphaShown(const Ref<UIView>& view) { return view->layer()->presentationLayer()->opacity(); }
};

TEST_F(TVKToggleViewTest, NothingStoredShowsTheOffCircleAndDisabled)
{
    build();
    EXPECT_FALSE(toggle->isEnabled());
    EXPECT_EQ(toggle->enabledView()->alpha(), 0);
    EXPECT_EQ(toggle->disabledView()->alpha(), 1);
    EXPECT_EQ(toggle->statusLabel()->text(), "Disabled");
    for (const auto& circle : { toggle->enabledView(), toggle->disabledView() }) {
        SCOPED_TRACE(circle == toggle->enabledView() ? "on circle" : "off circle");
        // 90 across, on the toggle's top edge and centre line, round with a 3-point rim and an
        // unclipped 8-point glow.
        EXPECT_EQ(circle->frame(), CGRectMake((390 - 90) / 2.0, 0, 90, 90));
        const auto& layer = circle->layer();
        EXPECT_EQ(layer->cornerRadius(), 45);
        EXPECT_EQ(layer->borderWidth(), 3);
        EXPECT_EQ(layer->shadowOpacity(), 1.0f);
        EXPECT_EQ(layer->shadowRadius(), 8);
        EXPECT_EQ(layer->shadowOffset(), CGSizeMake(0, 0));
        EXPECT_FALSE(layer->masksToBounds());
        ASSERT_EQ(circle->subviews().size(), 1u);
        auto icon = std::dynamic_pointer_cast<UIImageView>(circle->subviews()[0]);
        ASSERT_TRUE(icon);
        EXPECT_EQ(icon->image()->symbolName(), "power");
        EXPECT_EQ(icon->contentMode(), UIViewContentMode::scaleAspectFit);
        EXPECT_EQ(icon->tintColor(), UIColor::whiteColor());
        EXPECT_EQ(icon->frame(), CGRectMake(27.5, 27.5, 35, 35));
    }
    const auto& label = toggle->statusLabel();
    EXPECT_EQ(label->textAlignment(), NSTextAlignment::center);
    EXPECT_EQ(label->textColor(), UIColor::tertiaryLabelColor());
    EXPECT_EQ(label->font()->pointSize(), 14);
    EXPECT_EQ(label->font()->weight(), UIFontWeightBold);
    EXPECT_EQ(CGRectGetMaxY(label->frame()), 130);
    EXPECT_EQ(CGRectGetMidX(label->frame()), 195);
}

TEST_F(TVKToggleViewTest, ATapOnTheOffCircleSwitchesOnWithOneLightTap)
{
    build();
    tap(*toggle->disabledView());
    EXPECT_EQ(storedSwitch(), true);
    EXPECT_EQ(haptics(), std::vector<std::string> { "impact light" });
    ASSERT_TRUE(toggle->haptic());
    EXPECT_EQ(toggle->haptic()->style(), UIImpactFeedbackStyle::light);
    EXPECT_EQ(toggle->statusLabel()->text(), "Enabled");
    // The circles cross-fade over 0.4 s; switching on does not bounce.
    advance(0.2);
    EXPECT_GT(alphaShown(toggle->enabledView()), 0.05);
    EXPECT_LT(alphaShown(toggle->enabledView()), 0.95);
    EXPECT_EQ(scaleShown(toggle->enabledView()), 1);
    advance(0.3);
    EXPECT_EQ(alphaShown(toggle->enabledView()), 1);
    EXPECT_EQ(alphaShown(toggle->disabledView()), 0);
    // A new view (the page opened again) shows what was stored.
    EXPECT_TRUE(make<TVKToggleView>(CGRectZero)->isEnabled());
}

TEST_F(TVKToggleViewTest, ATapOnTheOnCircleSwitchesOffWithTheBounce)
{
    make<QVPrefsManager>()->setBool(true, "toggleTavik", domain);
    build();
    ASSERT_EQ(toggle->statusLabel()->text(), "Enabled");
    tap(*toggle->enabledView());
    EXPECT_EQ(storedSwitch(), false);
    EXPECT_EQ(haptics(), std::vector<std::string> { "impact light" });
    EXPECT_EQ(toggle->statusLabel()->text(), "Disabled");
    // The fading circle jumped to 90 % and grows back over 0.6 s.
    EXPECT_NEAR(scaleShown(toggle->enabledView()), 0.9, 0.02);
    advance(0.3);
    EXPECT_GT(scaleShown(toggle->enabledView()), 0.9);
    EXPECT_LT(scaleShown(toggle->enabledView()), 1);
    advance(0.4);
    EXPECT_EQ(scaleShown(toggle->enabledView()), 1);
    EXPECT_EQ(alphaShown(toggle->enabledView()), 0);
    EXPECT_EQ(alphaShown(toggle->disabledView()), 1);
}

TEST_F(TVKToggleViewTest, AnAppearanceChangeRepaintsBothCircles)
{
    build();
    UIScreen::mainScreen()->setDeviceUserInterfaceStyle(UIUserInterfaceStyle::dark);
    settle();
    auto dark = UIUserInterfaceStyle::dark;
    struct Expected {
        Ref<UIView> circle;
        UIColor fill, shadow, border;
    };
    const Expected circles[] = {
        { toggle->enabledView(), QVColours::enabledColour(), QVColours::enabledShadowColour(), QVColours::enabledBorderColour() },
        { toggle->disabledView(), QVColours::disabledColour(), QVColours::disabledShadowColour(), QVColours::disabledBorderColour() },
    };
    for (const auto& c : circles) {
        SCOPED_TRACE(c.circle == toggle->enabledView() ? "on circle (hidden)" : "off circle");
        EXPECT_EQ(c.circle->layer()->backgroundColor(), c.fill.resolvedCGColor(dark));
        EXPECT_EQ(c.circle->layer()->shadowColor(), c.shadow.resolvedCGColor(dark));
        EXPECT_EQ(c.circle->layer()->borderColor(), c.border.resolvedCGColor(dark));
        // The framework's colours differ between the appearances, so this saw the change.
        EXPECT_NE(c.circle->layer()->borderColor(), c.border.resolvedCGColor(UIUserInterfaceStyle::light));
    }
}

// Records what animateTouchEvent: is sent, through a hook as another library would install it.
std::vector<bool>& touchEvents()
{
    static std::vector<bool> events;
    return events;
}
void (*originalAnimateTouchEvent)(id, SEL, bool);
void recordAnimateTouchEvent(id self, SEL cmd, bool touching)
{
    touchEvents().push_back(touching);
    originalAnimateTouchEvent(self, cmd, touching);
}

TEST_F(TVKToggleViewTest, AFingerThatNeverLiftsChangesNothing)
{
    MSHookMessageEx(TVKToggleView::classObject(), sel_registerName("animateTouchEvent:"),
        reinterpret_cast<IMP>(&recordAnimateTouchEvent), reinterpret_cast<IMP*>(&originalAnimateTouchEvent));
    build();
    CGRect f = toggle->disabledView()->convertRectToView(toggle->disabledView()->bounds(), nullptr);
    {
        UITouchSynthesis::TouchSession touch;
        auto finger = touch.down(CGPointMake(CGRectGetMidX(f), CGRectGetMidY(f)));
        advance(2);
        EXPECT_EQ(toggle->statusLabel()->text(), "Disabled");
        EXPECT_EQ(toggle->disabledView()->alpha(), 1);
        EXPECT_EQ(storedSwitch(), std::nullopt);
        EXPECT_TRUE(haptics().empty());
        EXPECT_EQ(touchEvents(), std::vector<bool> { true });
        touch.cancel(finger);
    }
    EXPECT_EQ(touchEvents(), (std::vector<bool> { true, false }));
    EXPECT_EQ(storedSwitch(), std::nullopt);
}

} // namespace
