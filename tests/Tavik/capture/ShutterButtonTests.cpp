// The capture button's commands: taps, long presses with the 0.3 s threshold, the
// maximum-duration timer, timer mode and the enabled switch, driven by real touches.
#include "CaptureFixture.h"

#include <Tavik/capture/ShutterButton.h>

#include <UIKit/UILongPressGestureRecognizer.h>
#include <UIKit/UITapGestureRecognizer.h>
#include <UIKit/UITouchSynthesis.h>

#include <gmock/gmock.h>

#include <string>
#include <vector>

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// Two parallel vectors form the log: times[i] is the clock reading for calls[i]. The tests compare
// calls for content and order, and use the same index in times to measure when something happened.
class RecordingButtonDelegate : public ShutterButtonDelegate {
public:
    std::vector<std::string> calls;
    std::vector<double> times;
    // The answer handed to the button when it asks. At 0 the button arms no timer; at 10 its limit
    // runs out 10 s after the long press was recognised.
    double maximumDuration = 0;

    void clear()
    {
        calls.clear();
        times.clear();
    }

    void captureButtonTapped() override { note("tapped"); }
    void captureButtonTappedWithTimer() override { note("tappedWithTimer"); }
    void captureButtonLongPressBegan() override { note("longPressBegan"); }
    void captureButtonLongPressEnded() override { note("longPressEnded"); }
    void captureButtonMaximumDurationReached() override { note("maximumDurationReached"); }
    // The question is logged like a command, so the tests also fix when it is asked: once per long
    // press, straight after longPressBegan. A press that never begins must leave no trace of it.
    double captureButtonMaximumDuration() override
    {
        note("maximumDuration?");
        return maximumDuration;
    }

private:
    // The only place that writes the log. Both vectors must grow together, or the indexed timing
    // checks would read the wrong entry.
    void note(std::string what)
    {
        calls.push_back(std::move(what));
        times.push_back(Clock::now());
    }
};

struct ShutterButtonTest : CaptureFixture {
    Ref<ShutterButton> button;
    // The fixture has to own the receiver, because the button's delegate is a weak reference that
    // expires as soon as the last owner lets go.
    Ref<RecordingButtonDelegate> receiver = std::make_shared<RecordingButtonDelegate>();
    // The middle of the 80 by 80 frame set up below: 155 + 40 = 195 and 660 + 40 = 700.
    CGPoint centre { 195, 700 };

    void SetUp() override
    {
        CaptureFixture::SetUp();
        button = make<ShutterButton>(CGRectMake(155, 660, 80, 80));
        button->delegate = receiver;
        root->view()->addSubview(button);
        settle();
    }
    void TearDown() override
    {
        button.reset();
        CaptureFixture::TearDown();
    }
};

// The order matters here as well as the kinds, since the recognizers are looked up by index. The
// size is asserted first so that neither index can run past the end, and the cast before the
// pointer is used.
TEST_F(ShutterButtonTest, InstallsTapThenLongPressOfThreeTenths)
{
    const auto& recognizers = button->gestureRecognizers();
    ASSERT_EQ(recognizers.size(), 2u);
    EXPECT_NE(dynamic_cast<UITapGestureRecognizer*>(recognizers[0].get()), nullptr);
    auto* longPress = dynamic_cast<UILongPressGestureRecognizer*>(recognizers[1].get());
    ASSERT_NE(longPress, nullptr);
    EXPECT_DOUBLE_EQ(longPress->minimumPressDuration(), 0.3);
}

TEST_F(ShutterButtonTest, TapCommandFollowsEnabledAndTimerMode)
{
    struct Row {
        const char* what;
        bool enabled;
        bool timerMode;
        std::vector<std::string> expected;
    };
    const Row rows[] = {
        { "plain tap takes a photo", true, false, { "tapped" } },
        { "timer mode asks for the self-timer instead", true, true, { "tappedWithTimer" } },
        { "disabled drops the tap", false, false, {} },
        { "disabled drops it in timer mode too", false, true, {} },
    };
    // One button serves all the rows, so each pass empties the log and sets both switches; nothing
    // carries over from the row before.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        receiver->clear();
        button->buttonEnabled = row.enabled;
        button->toggleCameraTimer = row.timerMode;
        UITouchSynthesis::tap(centre);
        advance(0.5);
        EXPECT_EQ(receiver->calls, row.expected);
    }
}

TEST_F(ShutterButtonTest, ShortPressIsATapAndALongerOneALongPress)
{
    // 0.2 s stays under the 0.3 s threshold and counts as a tap, while 1.0 s passes it. The exact
    // lists also show that neither gesture sends the other's command.
    UITouchSynthesis::press(centre, 0.2);
    advance(0.5);
    EXPECT_THAT(receiver->calls, ElementsAre("tapped"));

    receiver->clear();
    // Read before the finger goes down, so the 0.3 s below is measured from the touch itself.
    double start = Clock::now();
    UITouchSynthesis::press(centre, 1.0);
    settle();
    EXPECT_THAT(receiver->calls, ElementsAre("longPressBegan", "maximumDuration?", "longPressEnded"));
    EXPECT_NEAR(receiver->times[0] - start, 0.3, 1e-9);
    // Maximum duration 0: no timer was armed.
    EXPECT_EQ(button->currentTimer(), nullptr);
}

// Timer mode redirects taps only. The expected list is the same as for a 1 s press with the mode
// off.
TEST_F(ShutterButtonTest, TimerModeLeavesTheLongPressAlone)
{
    button->toggleCameraTimer = true;
    UITouchSynthesis::press(centre, 1.0);
    settle();
    EXPECT_THAT(receiver->calls, ElementsAre("longPressBegan", "maximumDuration?", "longPressEnded"));
}

// The limit counts from recognition and not from the touch: 0.3 + 10 = 10.3 s. The finger stays
// down until 12 s, and that lift still sends its own longPressEnded, so a delegate gets both
// callbacks for one press.
TEST_F(ShutterButtonTest, MaximumDurationEndsTheRecordingBeforeTheLift)
{
    receiver->maximumDuration = 10;
    double start = Clock::now();
    UITouchSynthesis::press(centre, 12);
    settle();
    ASSERT_THAT(receiver->calls, ElementsAre("longPressBegan", "maximumDuration?", "maximumDurationReached", "longPressEnded"));
    EXPECT_NEAR(receiver->times[2] - start, 10.3, 1e-9);
    EXPECT_NEAR(receiver->times[3] - start, 12, 1e-9);
    EXPECT_EQ(button->currentTimer(), nullptr);
}

TEST_F(ShutterButtonTest, LiftBeforeTheMaximumInvalidatesTheTimer)
{
    receiver->maximumDuration = 10;
    UITouchSynthesis::press(centre, 2);
    settle();
    // The timer would have been due at 10.3 s. Running 20 s beyond the 2 s press would expose one
    // that was still alive.
    advance(20);
    EXPECT_THAT(receiver->calls, ElementsAre("longPressBegan", "maximumDuration?", "longPressEnded"));
}

// A cancelled touch is not treated like a lift: longPressEnded is not sent and the timer keeps
// running. It was armed at 0.3 s, so it is due at 5.3 s; the log is checked after 1 s and again
// after 6 s.
TEST_F(ShutterButtonTest, CancelledPressSendsNoEndButTheTimerStillFires)
{
    receiver->maximumDuration = 5;
    {
        UITouchSynthesis::TouchSession touches;
        auto finger = touches.down({ centre });
        advance(1);
        touches.cancel(finger);
        settle();
    }
    EXPECT_THAT(receiver->calls, ElementsAre("longPressBegan", "maximumDuration?"));
    advance(5);
    EXPECT_THAT(receiver->calls, ElementsAre("longPressBegan", "maximumDuration?", "maximumDurationReached"));
}

TEST_F(ShutterButtonTest, DisabledButtonSwallowsTheWholePress)
{
    // With a 1 s limit and a 3 s press, a timer armed by mistake would have fired. The empty log
    // shows that even the question about the duration is not asked.
    receiver->maximumDuration = 1;
    button->buttonEnabled = false;
    UITouchSynthesis::press(centre, 3);
    advance(2);
    EXPECT_THAT(receiver->calls, IsEmpty());

    // Switched off mid-press: the end is swallowed as well.
    button->buttonEnabled = true;
    receiver->maximumDuration = 0;
    {
        UITouchSynthesis::TouchSession touches;
        auto finger = touches.down({ centre });
        // Half a second is past the threshold, so the long press has already begun when the switch
        // goes off. Only what comes after that moment is dropped.
        advance(0.5);
        button->buttonEnabled = false;
        touches.up(finger);
        settle();
    }
    EXPECT_THAT(receiver->calls, ElementsAre("longPressBegan", "maximumDuration?"));
}

TEST_F(ShutterButtonTest, WithoutDelegateEveryCommandIsDropped)
{
    // Gives up the owning reference, so the button's weak delegate expires. Both gestures must
    // then pass without a call, and as nobody can supply a duration, no timer is created.
    receiver.reset();
    UITouchSynthesis::tap(centre);
    UITouchSynthesis::press(centre, 1);
    advance(1);
    EXPECT_EQ(button->currentTimer(), nullptr);
    EXPECT_TRUE(button->delegate.expired());
}

} // namespace
