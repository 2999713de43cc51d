/*
 * Drives a control with synthesised touches and checks what comes out on two sides: the tracking
 * overrides it runs and the actions its targets receive. The fixture puts one TrackingControl in
 * the touch area and keeps one ControlTarget alive beside it; a test registers actions first, then
 * sends touches in window points, then compares the two recorded lists. The actions read the
 * control's state while they run, so the order of state change and sending is tested as well.
 * Later tests cover how targets are held, the responder chain, buttons and controls that send
 * their own events.
 */
#include "InputFixture.h"

#include <UIKit/UIButton.h>
#include <UIKit/UIControl.h>
#include <UIKit/UIPanGestureRecognizer.h>
#include <UIKit/UITapGestureRecognizer.h>

using namespace InputTesting;

namespace {

// Records the control events by the action it was sent for, with the control's state then.
class ControlTarget : public NSObject {
public:
    OBJC_CLASS_WITH_METHODS(ControlTarget, NSObject)
    struct Call {
        std::string action;
        // These defaults stay in place for what an action can't know: "plain" gets no control and
        // "sender" gets no event, so a false in their entries says nothing about the control or
        // the touch.
        bool highlighted = false;
        bool inside = false;
        bool hadEvent = false;
    };
    std::vector<Call> calls;

    void plain() { calls.push_back({ "plain" }); }
    void withSender(Ref<UIControl> control) { calls.push_back({ "sender", control->isHighlighted(), control->isTouchInside() }); }
    void withEvent(Ref<UIControl> control, Ref<UIEvent> event)
    {
        calls.push_back({ "event", control->isHighlighted(), control->isTouchInside(), event != nullptr });
    }
    std::vector<std::string> actions() const
    {
        std::vector<std::string> result;
        for (const auto& call : calls)
            result.push_back(call.action);
        return result;
    }
};

void ControlTarget::objcRegisterMethods(Class cls)
{
    // The strings are the selectors the tests look up with sel_registerName, so both sides must
    // match to the letter. One colon stands for each argument: "withEvent:event:" takes the
    // control and the event.
    objc::addMember<&ControlTarget::plain>(cls, "plain");
    objc::addMember<&ControlTarget::withSender>(cls, "withSender:");
    objc::addMember<&ControlTarget::withEvent>(cls, "withEvent:event:");
}

// Records the tracking calls; each override calls the base first.
class TrackingControl : public UIControl {
public:
    OBJC_CLASS(TrackingControl, UIControl)
    using UIControl::UIControl;
    std::vector<std::string> tracking;
    bool acceptBegin = true;
    // The base's own answer is dropped and acceptBegin is returned, so a test can refuse a touch
    // after the base has seen it.
    bool beginTrackingWithTouch(UITouch* touch, UIEvent* event) override
    {
        UIControl::beginTrackingWithTouch(touch, event);
        tracking.push_back("begin");
        return acceptBegin;
    }
    bool continueTrackingWithTouch(UITouch* touch, UIEvent* event) override
    {
        UIControl::continueTrackingWithTouch(touch, event);
        tracking.push_back("continue");
        return true;
    }
    void endTrackingWithTouch(UITouch* touch, UIEvent* event) override
    {
        UIControl::endTrackingWithTouch(touch, event);
        // Read after the base call, so the entry shows the touchInside that the base leaves at the
        // end of the touch.
        tracking.push_back(isTouchInside() ? "end inside" : "end outside");
    }
    void cancelTrackingWithEvent(UIEvent* event) override
    {
        UIControl::cancelTrackingWithEvent(event);
        tracking.push_back("cancel");
    }
};

// Answers "answer" for the controls inside it.
class AnsweringView : public UIView {
public:
    OBJC_CLASS_WITH_METHODS(AnsweringView, UIView)
    using UIView::UIView;
    int answered = 0;
    void answer() { ++answered; }
};

void AnsweringView::objcRegisterMethods(Class cls)
{
    // Without a colon the action is sent with no arguments, which fits the signature of answer().
    objc::addMember<&AnsweringView::answer>(cls, "answer");
}

} // namespace

struct ControlTests : InputFixture {
    Ref<TrackingControl> control;
    // Controls don't own their targets, so this member is what keeps the target alive for the
    // length of a test.
    Ref<ControlTarget> target = make<ControlTarget>();

    void SetUp() override
    {
        InputFixture::SetUp();
        // Window rect (100, 300, 100, 50).
        control = make<TrackingControl>(CGRectMake(100, 200, 100, 50));
        area->addSubview(control);
    }
    void TearDown() override
    {
        // Lets go of the control before the base fixture takes down the area it sits in.
        control.reset();
        InputFixture::TearDown();
    }
    void listen(UIControlEvents events, const char* action = "withSender:")
    {
        // The action must be one of the selectors registered for ControlTarget; by default it is
        // the one that notes highlight and touchInside.
        control->addTarget(target, sel_registerName(action), events);
    }
};

TEST_F(ControlTests, TouchUpInsideOrOutsideByTheSeventyPointTolerance)
{
    struct Case {
        const char* what;
        CGPoint liftAt; // window points
        const char* expected;
    };
    // The control covers x 100 to 200 and y 300 to 350 in the window. A lift at x 260 is 60 points
    // past the right edge, y 419 is 69 past the bottom and y 421 is 71, so the last two sit on
    // either side of the 70 point limit.
    const Case cases[] = {
        { "lift on the control", { 150, 325 }, "up inside" },
        { "lift 60 points right of it: still inside the tolerance", { 260, 325 }, "up inside" },
        { "lift 69 points below it", { 150, 419 }, "up inside" },
        { "lift 71 points below it", { 150, 421 }, "up outside" },
        { "lift far away", { 380, 700 }, "up outside" },
    };
    // The two events get different actions, so the action's name tells which one was sent: "plain"
    // for inside, "sender" for outside.
    control->addTarget(target, sel_registerName("plain"), UIControlEventTouchUpInside);
    listen(UIControlEventTouchUpOutside);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The target is shared by the cases, so its list is emptied before each drag; the size
        // check then proves that one drag sends exactly one of the two events.
        target->calls.clear();
        UITouchSynthesis::drag({ 150, 325 }, c.liftAt, 0.2, 4);
        ASSERT_EQ(target->calls.size(), 1u);
        EXPECT_EQ(target->calls[0].action == "plain" ? "up inside" : "up outside", std::string(c.expected));
        EXPECT_FALSE(control->isHighlighted());
        EXPECT_FALSE(control->isTracking());
    }
}

TEST_F(ControlTests, TrackingOverridesRunInOrderAndHighlightFollowsTheTouch)
{
    // Touch up is left out on purpose of the count below: lifting the finger adds a tracking entry
    // but no action.
    listen(UIControlEventTouchDown | UIControlEventTouchDragInside | UIControlEventTouchDragOutside
        | UIControlEventTouchDragExit | UIControlEventTouchDragEnter);
    UITouchSynthesis::TouchSession session;
    auto finger = session.down({ 150, 325 });
    EXPECT_TRUE(control->isTracking());
    EXPECT_TRUE(control->isHighlighted());
    // y 500 is 150 points below the bottom edge at 350, well past the 70 point tolerance. Tracking
    // goes on out there, which is why "continue" is recorded for this move too.
    session.move(finger, { { 150, 500 } }); // leaves the tolerance
    EXPECT_FALSE(control->isHighlighted());
    session.move(finger, { { 160, 330 } }); // back in
    EXPECT_TRUE(control->isHighlighted());
    session.up(finger);
    EXPECT_EQ(control->tracking, (std::vector<std::string> { "begin", "continue", "continue", "end inside" }));
    // touch down, drag outside + exit, drag inside + enter: highlighted as seen by each action
    ASSERT_EQ(target->calls.size(), 5u);
    std::vector<bool> highlighted;
    for (const auto& call : target->calls)
        highlighted.push_back(call.highlighted);
    // One entry for the touch down, then two for each move, since crossing the limit sends both a
    // drag and an exit or enter event. Both actions of a move see the new highlight, so it has to
    // change before either is sent.
    EXPECT_EQ(highlighted, (std::vector<bool> { true, false, false, true, true }));
}

TEST_F(ControlTests, BeginTrackingReturningFalseStopsTheTrackingCalls)
{
    control->acceptBegin = false;
    // The refusal ends the matter for this touch: neither the move nor the lift reaches an
    // override, and no "cancel" is recorded either.
    UITouchSynthesis::drag({ 150, 325 }, { 160, 325 }, 0.1, 2);
    EXPECT_EQ(control->tracking, (std::vector<std::string> { "begin" }));
}

TEST_F(ControlTests, ARecogniserTakingTheTouchCancelsTracking)
{
    listen(UIControlEventTouchCancel | UIControlEventTouchUpInside);
    auto pan = attach<UIPanGestureRecognizer>(area);
    // The drag ends 30 points below the control, inside the tolerance, so without the pan this
    // would be a touch up inside. The pan sits on the area, an ancestor of the control, and takes
    // the touch before a "continue" is recorded.
    UITouchSynthesis::drag({ 150, 325 }, { 150, 380 }, 0.2, 4);
    EXPECT_EQ(control->tracking, (std::vector<std::string> { "begin", "cancel" }));
    EXPECT_EQ(target->actions(), (std::vector<std::string> { "sender" })) << "touch cancel, no touch up";
    EXPECT_FALSE(control->isHighlighted());
    (void)pan;
}

TEST_F(ControlTests, DisabledControlGetsNothing)
{
    // Listens for every event, so an empty list rules out the touch down and the cancel as well as
    // the touch up.
    listen(UIControlEventAllEvents);
    control->setEnabled(false);
    EXPECT_EQ(control->state(), UIControlStateDisabled);
    UITouchSynthesis::tap({ 150, 325 });
    EXPECT_TRUE(target->calls.empty());
    EXPECT_TRUE(control->tracking.empty());
    EXPECT_TRUE(area->phases.empty()) << "nor does it pass the touches on";
}

TEST_F(ControlTests, ActionsTakeNoneOneOrTwoArgumentsByColonCount)
{
    control->addTarget(target, sel_registerName("plain"), UIControlEventValueChanged);
    control->addTarget(target, sel_registerName("withSender:"), UIControlEventValueChanged);
    control->addTarget(target, sel_registerName("withEvent:event:"), UIControlEventValueChanged);
    // Sent from code rather than by a touch, so there is no event to hand on. The actions run in
    // the order they were added.
    control->sendActionsForControlEvents(UIControlEventValueChanged);
    EXPECT_EQ(target->actions(), (std::vector<std::string> { "plain", "sender", "event" }));
    EXPECT_FALSE(target->calls[2].hadEvent) << "sent without an event";

    target->calls.clear();
    // Removes one action only: the other two stay registered for the same target and event, and
    // keep their order.
    control->removeTarget(target.get(), sel_registerName("withSender:"), UIControlEventValueChanged);
    // The mask also names touch up inside, but nothing is registered for it yet, so just the two
    // value changed actions run.
    control->sendActionsForControlEvents(UIControlEventTouchUpInside | UIControlEventValueChanged);
    EXPECT_EQ(target->actions(), (std::vector<std::string> { "plain", "event" }));

    target->calls.clear();
    // The same action is now registered for two events. The tap sends it once, for the touch up,
    // and the value changed entry stays quiet.
    control->addTarget(target, sel_registerName("withEvent:event:"), UIControlEventTouchUpInside);
    UITouchSynthesis::tap({ 150, 325 });
    ASSERT_EQ(target->calls.size(), 1u);
    EXPECT_TRUE(target->calls[0].hadEvent) << "touch events carry their event";
}

TEST_F(ControlTests, ControlTargetsAreNotOwnedAndANullTargetUsesTheResponderChain)
{
    Weak<ControlTarget> watch;
    {
        auto gone = make<ControlTarget>();
        watch = gone;
        // The local Ref is the sole owner, so the target dies at the end of this block unless the
        // control holds on to it.
        control->addTarget(gone, sel_registerName("plain"), UIControlEventValueChanged);
    }
    EXPECT_TRUE(watch.expired());
    // The entry for the dead target may still be there; the test passes if sending neither crashes
    // nor reaches anything.
    control->sendActionsForControlEvents(UIControlEventValueChanged); // nothing to send to

    // A null target: the first responder up the chain from the control that answers.
    auto holder = make<AnsweringView>(CGRectMake(0, 0, 390, 100));
    area->addSubview(holder);
    auto inner = make<UIControl>(CGRectMake(0, 0, 50, 50));
    holder->addSubview(inner);
    // The control itself has no "answer" method, so the search has to move up to its superview,
    // the holder, which does.
    inner->addTarget(nullptr, sel_registerName("answer"), UIControlEventValueChanged);
    inner->sendActionsForControlEvents(UIControlEventValueChanged);
    EXPECT_EQ(holder->answered, 1);
}

TEST_F(ControlTests, ButtonTapInsideAViewWithATapRecogniserGoesToTheButton)
{
    auto button = UIButton::buttonWithType(UIButtonType::system);
    button->setTitle("Go", UIControlStateNormal);
    button->setFrame(CGRectMake(10, 10, 80, 40));
    area->addSubview(button);
    button->addTarget(target, sel_registerName("withSender:"), UIControlEventTouchUpInside);
    auto tap = attach<UITapGestureRecognizer>(area);
    // The button's window rect is (10, 110, 80, 40), so this hits its centre. The area's
    // recogniser could take the same tap, and each side has its own list to show who got it.
    UITouchSynthesis::tap({ 50, 130 });
    EXPECT_EQ(target->actions(), (std::vector<std::string> { "sender" }));
    EXPECT_TRUE(recorder->calls.empty()) << "the single tap yields to the control";
    // Outside both the button and the fixture's control, so the area's recogniser has no control
    // to yield to.
    UITouchSynthesis::tap({ 300, 500 });
    EXPECT_EQ(recorder->calls.size(), 1u) << "elsewhere the tap still works";
    (void)tap;
}

namespace {

// Reports its touches itself, from the tracking overrides.
class SelfReportingControl : public TrackingControl {
public:
    OBJC_CLASS(SelfReportingControl, TrackingControl)
    using TrackingControl::TrackingControl;

protected:
    // Turns off the touch events the base would send. Highlight, touchInside and the tracking
    // calls are still kept up by the base, as the test below shows.
    bool sendsOwnTouchEvents() const override { return true; }
};

} // namespace

TEST_F(ControlTests, AControlThatReportsItsOwnTouchesGetsNoTouchEventsFromTheBase)
{
    auto own = make<SelfReportingControl>(CGRectMake(100, 100, 100, 50)); // window rect (100, 200, 100, 50)
    area->addSubview(own);
    own->addTarget(target, sel_registerName("withSender:"), UIControlEventAllEvents);
    UITouchSynthesis::TouchSession session;
    auto finger = session.down({ 150, 225 });
    EXPECT_TRUE(own->isHighlighted());
    // 150 points below the bottom edge at 250, so the touch counts as outside and the end is
    // recorded as "end outside".
    session.move(finger, { { 150, 400 } });
    EXPECT_FALSE(own->isTouchInside()) << "touchInside still follows the touch";
    session.up(finger);
    EXPECT_EQ(own->tracking, (std::vector<std::string> { "begin", "continue", "end outside" }));
    EXPECT_TRUE(target->calls.empty());
    own->sendActionsForControlEvents(UIControlEventValueChanged);
    EXPECT_EQ(target->actions(), (std::vector<std::string> { "sender" })) << "what the control sends still goes out";
}
