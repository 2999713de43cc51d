// A switch flips under a tap with its thumb sliding across, tells its targets, and keeps its
// own size.
#include "InputFixture.h"

#include <UIKit/UISwitch.h>

using namespace InputTesting;

namespace {

class SwitchTarget : public NSObject {
public:
    OBJC_CLASS_WITH_METHODS(SwitchTarget, NSObject)
    std::vector<bool> values;
    void changed(Ref<UIControl> control) { values.push_back(std::static_pointer_cast<UISwitch>(control)->isOn()); }
};

void SwitchTarget::objcRegisterMethods(Class cls)
{
    objc::addMember<&SwitchTarget::changed>(cls, "changed:");
}

struct SwitchTest : InputFixture {
    Ref<UISwitch> control;
    Ref<SwitchTarget> target = make<SwitchTarget>();

    void SetUp() override
    {
        InputFixture::SetUp();
        control = make<UISwitch>(CGRectMake(100, 200, 200, 80));
        control->addTarget(target, sel_registerName("changed:"), UIControlEventValueChanged);
        area->addSubview(control);
        settle();
    }
    // Window point of the switch's centre (the area starts at y 100).
    CGPoint centre() const { return CGPointMake(100 + 25.5, 100 + 200 + 15.5); }
};

TEST_F(SwitchTest, KeepsItsOwnSize)
{
    EXPECT_EQ(control->frame(), CGRectMake(100, 200, 51, 31));
}

TEST_F(SwitchTest, ATapFlipsItAndSlidesTheThumbAcross)
{
    CGFloat offX = control->thumbView()->center().x;
    UITouchSynthesis::tap(centre());
    EXPECT_TRUE(control->isOn());
    EXPECT_EQ(target->values, std::vector<bool> { true });
    // Halfway through the slide the thumb is shown between its two places.
    advance(UISwitch::animationDuration / 2);
    CGFloat shown = control->thumbView()->layer()->presentationLayer()->position().x;
    CGFloat onX = control->thumbView()->center().x;
    EXPECT_GT(onX, offX + 15);
    EXPECT_GT(shown, offX);
    EXPECT_LT(shown, onX);
    // The track takes the on colour.
    EXPECT_EQ(control->trackView()->backgroundColor(), UIColor::systemGreenColor());

    advance(1);
    UITouchSynthesis::tap(centre());
    EXPECT_FALSE(control->isOn());
    EXPECT_EQ(target->values, (std::vector<bool> { true, false }));
}

TEST_F(SwitchTest, LiftingFarOutsideOrSettingInCodeSendsNothing)
{
    UITouchSynthesis::drag(centre(), CGPointMake(centre().x, centre().y + 300), 0.3);
    EXPECT_FALSE(control->isOn());
    control->setOn(true, true);
    EXPECT_TRUE(control->isOn());
    EXPECT_TRUE(target->values.empty());
}

} // namespace
