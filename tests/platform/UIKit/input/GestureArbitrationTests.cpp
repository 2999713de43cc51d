/*
 * Checks who gets a touch when several recognisers and views want it. Recognisers added through
 * the fixture's add() report to one PerRecognizer, which counts actions by recogniser, while the
 * touch area lists the phases that reach the view; comparing the two shows who won and whether the
 * view's touches were cancelled. A Delegate with settable answers steers the arbitration.
 * Recognisers hold neither their delegate nor their targets, so a test must keep these alive
 * itself for as long as they should have a say.
 */
#include "InputFixture.h"

#include <UIKit/UILongPressGestureRecognizer.h>
#include <UIKit/UIPanGestureRecognizer.h>
#include <UIKit/UIPinchGestureRecognizer.h>
#include <UIKit/UITapGestureRecognizer.h>

using namespace InputTesting;
using S = UIGestureRecognizerState;

namespace {

class Delegate : public NSObject, public UIGestureRecognizerDelegate {
public:
    // The defaults neither block a touch nor stop a recogniser from beginning; a test changes the
    // one answer it is about.
    bool simultaneous = false;
    bool shouldBegin = true;
    bool shouldReceive = true;
    bool gestureRecognizerShouldBegin(UIGestureRecognizer*) override { return shouldBegin; }
    bool gestureRecognizerShouldRecognizeSimultaneouslyWith(UIGestureRecognizer*, UIGestureRecognizer*) override { return simultaneous; }
    bool gestureRecognizerShouldReceive(UIGestureRecognizer*, UITouch*) override { return shouldReceive; }
};

// Counts the actions per recogniser.
class PerRecognizer : public NSObject {
public:
    OBJC_CLASS_WITH_METHODS(PerRecognizer, NSObject)
    std::vector<std::pair<UIGestureRecognizer*, S>> calls;
    // Keeps the raw pointer as an identity to compare with, and the state at the time of the
    // action, since the recogniser is reset once the touches end.
    void fired(Ref<UIGestureRecognizer> recognizer) { calls.push_back({ recognizer.get(), recognizer->state() }); }
    std::size_t count(const Ref<UIGestureRecognizer>& recognizer) const
    {
        // Counts the actions in whatever state they were sent. A pinch or rotation can send
        // several in one sequence, so tests on those ask for more than zero rather than an exact
        // number.
        return std::count_if(calls.begin(), calls.end(), [&](const auto& c) { return c.first == recognizer.get(); });
    }
};

void PerRecognizer::objcRegisterMethods(Class cls)
{
    objc::addMember<&PerRecognizer::fired>(cls, "fired:");
}

// A controller whose root view gets the touches its subviews pass on.
class TouchController : public UIViewController {
public:
    std::vector<std::string> phases;
    // Doesn't call the base, so a touch that comes up the responder chain stops here.
    void touchesBegan(const UITouchSet&, const Ref<UIEvent>&) override { phases.push_back("began"); }
    void touchesEnded(const UITouchSet&, const Ref<UIEvent>&) override { phases.push_back("ended"); }
};

} // namespace

struct GestureArbitrationTests : InputFixture {
    // Held by the fixture because the recognisers don't own their targets.
    Ref<PerRecognizer> counter = make<PerRecognizer>();

    template<class R>
    Ref<R> add(const Ref<UIView>& view)
    {
        // Works like the base fixture's attach(), but sends to the counter, which can tell two
        // recognisers on one view apart.
        auto recognizer = make<R>(counter, sel_registerName("fired:"));
        view->addGestureRecognizer(recognizer);
        return recognizer;
    }
};

TEST_F(GestureArbitrationTests, WithoutSimultaneousRecognitionTheFirstToBeginWins)
{
    auto pinch = add<UIPinchGestureRecognizer>(area);
    auto rotation = add<UIRotationGestureRecognizer>(area);
    UITouchSynthesis::TouchSession session;
    auto fingers = session.down({ { 150, 400 }, { 250, 400 } });
    // The fingers go from 100 to 160 points apart along one line, so there is scale but no turn
    // and only the pinch has a reason to begin.
    session.move(fingers, { { 120, 400 }, { 280, 400 } }); // spreads: the pinch begins
    // Still 160 points apart, but now one above the other: a quarter turn with no change of scale.
    // The rotation would have all it needs here if it hadn't failed already.
    session.move(fingers, { { 200, 320 }, { 200, 480 } }); // now turns as well
    session.upAll();
    EXPECT_GT(counter->count(pinch), 0u);
    EXPECT_EQ(counter->count(rotation), 0u) << "failed when the pinch began";
}

TEST_F(GestureArbitrationTests, TheDelegateLetsTwoRecogniseTogether)
{
    auto delegate = make<Delegate>();
    delegate->simultaneous = true;
    auto pinch = add<UIPinchGestureRecognizer>(area);
    auto rotation = add<UIRotationGestureRecognizer>(area);
    // Only the pinch has a delegate. One yes is enough for the pair, though the rotation has
    // nobody to ask.
    pinch->setDelegate(delegate);
    UITouchSynthesis::TouchSession session;
    auto fingers = session.down({ { 150, 400 }, { 250, 400 } });
    session.move(fingers, { { 120, 400 }, { 280, 400 } });
    session.move(fingers, { { 200, 320 }, { 200, 480 } });
    session.upAll();
    EXPECT_GT(counter->count(pinch), 0u);
    EXPECT_GT(counter->count(rotation), 0u);
}

TEST_F(GestureArbitrationTests, ShouldBeginFalseFailsTheRecogniserAndLetsAnotherWin)
{
    auto delegate = make<Delegate>();
    delegate->shouldBegin = false;
    auto blocked = add<UIPanGestureRecognizer>(area);
    blocked->setDelegate(delegate);
    // Added second with no delegate. Both pans see the same 50 point move, so the difference in
    // outcome comes from the first one's delegate.
    auto other = add<UIPanGestureRecognizer>(area);
    UITouchSynthesis::TouchSession session;
    auto finger = session.down({ 100, 300 });
    session.move(finger, { { 150, 300 } });
    EXPECT_EQ(blocked->state(), S::failed);
    EXPECT_EQ(other->state(), S::began);
    session.upAll();
    EXPECT_EQ(counter->count(blocked), 0u);
    EXPECT_EQ(blocked->state(), S::possible) << "reset after the sequence";
}

TEST_F(GestureArbitrationTests, ShouldReceiveFalseKeepsTheTouchFromTheRecogniser)
{
    auto delegate = make<Delegate>();
    delegate->shouldReceive = false;
    auto tap = add<UITapGestureRecognizer>(area);
    tap->setDelegate(delegate);
    UITouchSynthesis::tap({ 100, 300 });
    EXPECT_EQ(counter->count(tap), 0u);
    // The view gets its "ended". Had the tap recognised, this would read "cancelled", so it shows
    // that the recogniser stayed out of the sequence altogether.
    EXPECT_EQ(area->phases, (std::vector<std::string> { "began", "ended" }));
}

TEST_F(GestureArbitrationTests, DelegateIsHeldWeakly)
{
    auto tap = add<UITapGestureRecognizer>(area);
    {
        auto delegate = make<Delegate>();
        // This answer would block the tap if the delegate lived on, so the single action counted
        // below proves that it is no longer asked.
        delegate->shouldBegin = false;
        tap->setDelegate(delegate);
    }
    EXPECT_EQ(tap->delegate(), nullptr);
    UITouchSynthesis::tap({ 100, 300 });
    EXPECT_EQ(counter->count(tap), 1u) << "a gone delegate answers nothing";
}

TEST_F(GestureArbitrationTests, RecognisingCancelsTheViewsTouchesUnlessTurnedOff)
{
    auto press = add<UILongPressGestureRecognizer>(area);
    // Held for a full second, long enough for the long press to recognise while the finger is
    // down; the lift then no longer reaches the view as "ended".
    UITouchSynthesis::press({ 100, 300 }, 1.0);
    EXPECT_EQ(area->phases, (std::vector<std::string> { "began", "cancelled" }));

    area->phases.clear();
    press->setCancelsTouchesInView(false);
    UITouchSynthesis::press({ 100, 300 }, 1.0);
    EXPECT_EQ(area->phases, (std::vector<std::string> { "began", "ended" }));

    area->phases.clear();
    auto tap = add<UITapGestureRecognizer>(area);
    // Takes the long press away so that the phases below are the work of the tap recogniser alone.
    area->removeGestureRecognizer(press);
    UITouchSynthesis::tap({ 100, 300 });
    EXPECT_EQ(counter->count(tap), 1u);
    EXPECT_EQ(area->phases, (std::vector<std::string> { "began", "cancelled" })) << "a tap recognises on lift, before the view's end";
}

TEST_F(GestureArbitrationTests, TouchesTravelTheResponderChainToTheController)
{
    auto controller = make<TouchController>();
    controller->view()->setFrame(CGRectMake(0, 0, 390, 844));
    root->addChildViewController(controller);
    root->view()->addSubview(controller->view());
    // A plain view that doesn't handle touches: they pass from it to the controller's view and
    // from there to the controller.
    auto plain = make<UIView>(CGRectMake(0, 0, 100, 100));
    controller->view()->addSubview(plain);
    UITouchSynthesis::tap({ 50, 50 });
    EXPECT_EQ(controller->phases, (std::vector<std::string> { "began", "ended" }));
}

TEST_F(GestureArbitrationTests, RecognisersOfAncestorsSeeTheTouchesTooAndHiddenViewsAreSkipped)
{
    auto inner = make<TouchView>(CGRectMake(0, 0, 100, 100));
    area->addSubview(inner);
    auto outerTap = add<UITapGestureRecognizer>(area);
    // The inner view covers (0, 100, 100, 100) in the window, so this is its centre. The
    // recogniser sits on the area above it, yet still recognises and cancels the inner view's
    // touch.
    UITouchSynthesis::tap({ 50, 150 });
    EXPECT_EQ(counter->count(outerTap), 1u);
    EXPECT_EQ(inner->phases, (std::vector<std::string> { "began", "cancelled" }));
    EXPECT_TRUE(area->phases.empty()) << "the inner view was hit, not the area";

    inner->phases.clear();
    inner->setHidden(true);
    // The same point now falls through the hidden view to the area, and the recogniser's count
    // goes from 1 to 2.
    UITouchSynthesis::tap({ 50, 150 });
    EXPECT_TRUE(inner->phases.empty());
    EXPECT_EQ(counter->count(outerTap), 2u);
}

TEST_F(GestureArbitrationTests, DisabledRecogniserGetsNothing)
{
    auto tap = add<UITapGestureRecognizer>(area);
    tap->setEnabled(false);
    UITouchSynthesis::tap({ 100, 300 });
    EXPECT_EQ(counter->count(tap), 0u);
    EXPECT_EQ(area->phases, (std::vector<std::string> { "began", "ended" }));
}

TEST_F(GestureArbitrationTests, TargetsAreNotOwned)
{
    // Made without a target and kept in a local, so its view() can still be read after the area
    // lets go of it.
    auto tap = make<UITapGestureRecognizer>();
    Weak<PerRecognizer> watch;
    {
        auto target = make<PerRecognizer>();
        watch = target;
        tap->addTarget(target, sel_registerName("fired:"));
        area->addGestureRecognizer(tap);
    }
    EXPECT_TRUE(watch.expired());
    UITouchSynthesis::tap({ 100, 300 }); // the target is gone: nothing is sent, nothing breaks
    // The recogniser stays attached though its target is gone; only removing it clears the view.
    EXPECT_EQ(tap->view(), area);
    area->removeGestureRecognizer(tap);
    EXPECT_EQ(tap->view(), nullptr);
}
