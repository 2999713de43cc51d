// Timers on the main run loop, driven by the manual clock.
#include <Dispatch/Clock.h>
#include <Foundation/NSTimer.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

// The target for the timers: each call stores the clock time. The timer reaches its methods by
// selector name, which is why it is an NSObject with a registration function.
class Counter : public NSObject {
public:
    OBJC_CLASS_WITH_METHODS(Counter, NSObject)

    void tick() { times.push_back(Clock::now()); }
    // Records first and counts afterwards, so stopAfter includes the current call: with 2, the
    // second call invalidates the timer.
    void tickWithTimer(Ref<NSTimer> timer)
    {
        times.push_back(Clock::now());
        if (outside)
            outside->push_back(timer->isValid() ? Clock::now() : -1);
        seen = timer;
        validInside = timer->isValid();
        if (stopAfter && static_cast<int>(times.size()) >= stopAfter)
            timer->invalidate();
    }

    std::vector<double> times;
    std::vector<double>* outside = nullptr; // outlives the counter; -1 for a call on an invalid timer
    // A strong reference. While the timer is valid it holds this counter too, a cycle that ends
    // when the timer is invalidated or this is cleared.
    Ref<NSTimer> seen;
    bool validInside = false;
    // Zero means that the counter never stops its timer.
    int stopAfter = 0;
};

// The names must match the selectors passed to NSTimer exactly; the colon marks the method that
// receives the timer.
void Counter::objcRegisterMethods(Class cls)
{
    objc::addMember<&Counter::tick>(cls, "tick");
    objc::addMember<&Counter::tickWithTimer>(cls, "tickWithTimer:");
}

// Times relative to the start of the test.
std::vector<double> since(double start, const std::vector<double>& times)
{
    std::vector<double> out;
    for (double t : times)
        out.push_back(t - start);
    return out;
}

// The clock sums doubles, so fire times are compared to within a nanosecond.
#define EXPECT_TIMES(actual, ...) EXPECT_THAT(actual, ::testing::Pointwise(::testing::DoubleNear(1e-9), std::vector<double> __VA_ARGS__))

TEST(TimerTests, OneShotFiresOnceAndThenReleasesItsTarget)
{
    double start = Clock::now();
    Weak<Counter> watch;
    Ref<NSTimer> timer;
    std::vector<double> fired;
    {
        // Lives in an inner scope, so that after it the timer is the sole owner. The fire times go
        // to a vector outside, as the counter is gone by the time they are read.
        auto counter = make<Counter>();
        counter->outside = &fired;
        watch = counter;
        timer = NSTimer::scheduledTimerWithTimeInterval(1.5, counter.get(), "tickWithTimer:", nullptr, false);
    }
    EXPECT_FALSE(watch.expired()); // the timer keeps its target alive
    EXPECT_DOUBLE_EQ(timer->fireDate(), start + 1.5);
    // Stops just short of the 1.5 seconds; the next step, to 1.6, passes them.
    Clock::advance(1.4);
    EXPECT_TRUE(fired.empty());
    Clock::advance(0.2);
    EXPECT_TIMES(since(start, fired), { 1.5 }); // and valid inside its own callback
    EXPECT_FALSE(timer->isValid());
    EXPECT_TRUE(watch.expired()); // released after the last fire
    EXPECT_EQ(timer->timeInterval(), 0.0);
}

TEST(TimerTests, RepeatingFiresOnItsScheduleUntilInvalidated)
{
    double start = Clock::now();
    auto counter = make<Counter>();
    auto timer = NSTimer::scheduledTimerWithTimeInterval(1.0, counter.get(), "tick", nullptr, true);
    // One step across several fire dates still delivers each at its own time, so the counter sees
    // 1, 2 and 3, not 3.5 three times.
    Clock::advance(3.5);
    EXPECT_TIMES(since(start, counter->times), { 1, 2, 3 });
    EXPECT_DOUBLE_EQ(timer->fireDate(), start + 4);
    EXPECT_EQ(timer->timeInterval(), 1.0);

    Weak<Counter> watch = counter;
    counter = nullptr;
    EXPECT_FALSE(watch.expired()); // held until invalidated
    timer->invalidate();
    EXPECT_TRUE(watch.expired());
    EXPECT_FALSE(timer->isValid());
    // Passes the old fire date at start + 4, when the counter no longer exists: an invalidated
    // timer must not call it.
    Clock::advance(5);
}

TEST(TimerTests, InvalidateInsideItsOwnCallback)
{
    double start = Clock::now();
    auto counter = make<Counter>();
    counter->stopAfter = 2;
    // The returned timer is not kept, since the run loop holds a scheduled one. The counter gets
    // hold of it through its own callback.
    NSTimer::scheduledTimerWithTimeInterval(0.5, counter.get(), "tickWithTimer:", nullptr, true);
    counter->seen = nullptr;
    // Leaves room for 20 fires, of which just the first two may happen.
    Clock::advance(10);
    EXPECT_TIMES(since(start, counter->times), { 0.5, 1.0 });
    ASSERT_TRUE(counter->seen);
    EXPECT_FALSE(counter->seen->isValid());
    counter->seen = nullptr;

    // The block variant, invalidating itself on the third call: the block's captures die with it.
    int calls = 0;
    // The block holds a copy of this pointer. Once the local one is dropped, the weak one expires
    // exactly when the block is destroyed.
    auto guard = std::make_shared<int>(0);
    Weak<int> captured = guard;
    NSTimer::scheduledTimerWithTimeInterval(1.0, true, [&calls, guard](const Ref<NSTimer>& t) {
        if (++calls == 3)
            t->invalidate();
    });
    guard = nullptr;
    Clock::advance(10);
    EXPECT_EQ(calls, 3);
    EXPECT_TRUE(captured.expired());
}

TEST(TimerTests, ALateRunSkipsTheMissedFires)
{
    double start = Clock::now();
    auto counter = make<Counter>();
    auto timer = NSTimer::scheduledTimerWithTimeInterval(1.0, counter.get(), "tick", nullptr, true);
    // As if the main thread had been busy: the next fire is already 3.5 s overdue.
    timer->setFireDate(start - 3.5);
    // Runs what is due without moving the clock.
    Clock::advance(0);
    EXPECT_TIMES(since(start, counter->times), { 0 }); // once, not four times
    // The old grid runs -3.5, -2.5, -1.5, -0.5, 0.5, and the next fire is its first point after
    // now. Counting from the late fire would give 1.0 instead.
    EXPECT_DOUBLE_EQ(timer->fireDate(), start + 0.5);                  // back on the old grid
    Clock::advance(1.0);
    EXPECT_TIMES(since(start, counter->times), { 0, 0.5 });
    // The main run loop is shared by all these tests, so a repeating timer left on it would go on
    // firing in the next one.
    timer->invalidate();
}

TEST(TimerTests, NonPositiveIntervalIsATenthOfAMillisecond)
{
    for (double interval : { 0.0, -5.0 }) {
        SCOPED_TRACE(interval);
        double start = Clock::now();
        int calls = 0;
        auto timer = NSTimer::scheduledTimerWithTimeInterval(interval, false, [&](const Ref<NSTimer>&) { ++calls; });
        EXPECT_DOUBLE_EQ(timer->fireDate(), start + 0.0001);
        // Half of the substituted interval, so nothing is due yet; the next step reaches 0.00015.
        Clock::advance(0.00005);
        EXPECT_EQ(calls, 0);
        Clock::advance(0.0001);
        EXPECT_EQ(calls, 1);
    }
}

TEST(TimerTests, UnscheduledTimersWaitForARunLoop)
{
    double start = Clock::now();
    int calls = 0;
    // Created but on no run loop, so the clock can pass its fire date at 1 second without a call.
    auto timer = NSTimer::timerWithTimeInterval(1.0, false, [&](const Ref<NSTimer>&) { ++calls; });
    Clock::advance(2);
    EXPECT_EQ(calls, 0);
    NSRunLoop::mainRunLoop()->addTimer(timer, NSRunLoopCommonModes); // already due: fires at once
    NSRunLoop::mainRunLoop()->addTimer(timer, NSDefaultRunLoopMode); // a second add changes nothing
    // Running for zero seconds is enough to deliver what is already due.
    NSRunLoop::currentRunLoop()->runForSeconds(0);
    EXPECT_EQ(calls, 1);
    EXPECT_GE(Clock::now(), start + 2);

    // A plain timer never fires; invalidating it is harmless.
    auto plain = make<NSTimer>();
    EXPECT_TRUE(plain->isValid());
    plain->fire();
    plain->invalidate();
    EXPECT_FALSE(plain->isValid());
}

TEST(TimerTests, FireSendsNowWithoutMovingTheSchedule)
{
    double start = Clock::now();
    auto counter = make<Counter>();
    auto timer = NSTimer::scheduledTimerWithTimeInterval(2.0, counter.get(), "tick", nullptr, true);
    // An extra call at time 0; the scheduled one still comes at 2, not 2 seconds after a later
    // manual call.
    timer->fire();
    EXPECT_TIMES(since(start, counter->times), { 0 });
    Clock::advance(2);
    EXPECT_TIMES(since(start, counter->times), { 0, 2 });
    timer->invalidate();

    auto once = NSTimer::scheduledTimerWithTimeInterval(2.0, counter.get(), "tick", nullptr, false);
    // For a one-shot timer the manual call is its single fire, so it is invalid afterwards and the
    // date at 2 seconds passes silently.
    once->fire();
    EXPECT_FALSE(once->isValid());
    Clock::advance(3);
    // Two calls from the repeating timer and one from the manual fire.
    EXPECT_EQ(counter->times.size(), 3u);
}

TEST(TimerTests, RunLoopRunsForProcessClockTime)
{
    double start = Clock::now();
    int calls = 0;
    NSTimer::scheduledTimerWithTimeInterval(0.25, false, [&](const Ref<NSTimer>&) { ++calls; });
    // Moves the manual clock itself, by exactly the given second, so no advance() is needed for
    // the timer at 0.25 to fire.
    NSRunLoop::currentRunLoop()->runForSeconds(1);
    EXPECT_EQ(calls, 1);
    EXPECT_DOUBLE_EQ(Clock::now(), start + 1);
    EXPECT_TRUE(NSRunLoop::currentRunLoop()->isMain());
}

} // namespace
