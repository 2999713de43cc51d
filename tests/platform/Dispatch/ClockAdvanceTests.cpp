// Clock::advance on the manual clock: it stops at every deadline in the window, in deadline
// order with ties in scheduling order, runs each with now() at its deadline, picks up work
// scheduled on the way, and ends at the target with the main queue drained.
#include "DispatchFixture.h"

#include <ObjC/Ref.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using ClockAdvance = DispatchTest;

struct Fired {
    std::string name;
    double at; // Clock::now() - start when it ran
    bool operator==(const Fired&) const = default;
};

void PrintTo(const Fired& f, std::ostream* os)
{
    *os << f.name << "@" << f.at;
}

TEST_F(ClockAdvance, FiresInDeadlineOrderWithTiesInSchedulingOrder)
{
    auto& loop = MainLoop::shared();
    std::vector<Fired> fired;
    struct Row {
        double offset;
        const char* name;
    };
    // Scheduled top to bottom.
    const Row rows[] = {
        { 2.0, "a" },
        { 1.0, "b" },
        { 2.0, "c" }, // same deadline as "a", scheduled after it
        { 1.0, "d" }, // same deadline as "b", scheduled after it
        { 3.0, "e" },
        { 2.0, "f" },
    };
    for (const auto& row : rows)
        loop.schedule(start + row.offset, [&, name = row.name] { fired.push_back({ name, Clock::now() - start }); });

    Clock::advance(3.0);

    EXPECT_EQ(fired, (std::vector<Fired> { { "b", 1 }, { "d", 1 }, { "a", 2 }, { "c", 2 }, { "f", 2 }, { "e", 3 } }));
    EXPECT_DOUBLE_EQ(Clock::now(), start + 3.0);
}

TEST_F(ClockAdvance, WorkScheduledInsideTheWindowFiresInTheSameAdvance)
{
    auto& loop = MainLoop::shared();
    std::vector<Fired> fired;
    MainLoop::TimerID beyond = 0;
    loop.schedule(start + 1.0, [&] {
        fired.push_back({ "first", Clock::now() - start });
        // Inside the window: fires during this advance, at its own deadline.
        loop.schedule(Clock::now() + 0.5, [&] {
            fired.push_back({ "nested", Clock::now() - start });
            // A block posted by a timer runs at the timer's now().
            loop.post([&] { fired.push_back({ "posted by nested", Clock::now() - start }); });
        });
        // Past the window: stays pending.
        beyond = loop.schedule(Clock::now() + 5.0, [&] { fired.push_back({ "beyond", Clock::now() - start }); });
    });
    // Before the nested one, though scheduled earlier.
    loop.schedule(start + 1.75, [&] { fired.push_back({ "later", Clock::now() - start }); });

    Clock::advance(2.0);

    EXPECT_EQ(fired, (std::vector<Fired> { { "first", 1 }, { "nested", 1.5 }, { "posted by nested", 1.5 }, { "later", 1.75 } }));
    EXPECT_DOUBLE_EQ(Clock::now(), start + 2.0);
    EXPECT_DOUBLE_EQ(loop.nextDeadline(), start + 6.0);
    loop.cancel(beyond);
}

TEST_F(ClockAdvance, EndsAtTheTargetWithTheMainQueueDrained)
{
    auto& loop = MainLoop::shared();
    std::vector<Fired> fired;
    // A chain of posts, each posting the next: all of it runs before time moves (work that is
    // already waiting belongs to the present), and before advance returns.
    std::function<void(int)> chain = [&](int depth) {
        fired.push_back({ "chain " + std::to_string(depth), Clock::now() - start });
        if (depth < 3)
            loop.post([&, depth] { chain(depth + 1); });
    };
    loop.post([&] { chain(1); });

    Clock::advance(0.25);

    EXPECT_EQ(fired, (std::vector<Fired> { { "chain 1", 0 }, { "chain 2", 0 }, { "chain 3", 0 } }));
    EXPECT_TRUE(loop.isIdle());
    EXPECT_DOUBLE_EQ(Clock::now(), start + 0.25);
}

TEST_F(ClockAdvance, NothingOutsideTheWindowAndBadDurationsDoNotMoveTime)
{
    auto& loop = MainLoop::shared();
    bool fired = false;
    loop.schedule(start + 1.0, [&] { fired = true; });

    Clock::advance(0.75);
    EXPECT_FALSE(fired);
    EXPECT_DOUBLE_EQ(Clock::now(), start + 0.75);

    const double before = Clock::now();
    constexpr double infinity = std::numeric_limits<double>::infinity();
    for (double bad : { -1.0, std::nan(""), -infinity, infinity })
        Clock::advance(bad);
    EXPECT_DOUBLE_EQ(Clock::now(), before) << "time never moves backwards or to infinity";
    EXPECT_FALSE(fired);

    Clock::advance(0.25);
    EXPECT_TRUE(fired) << "a deadline exactly at the target fires";
}

TEST_F(ClockAdvance, CancelDestroysTheBlockAndWhatItCaptured)
{
    auto& loop = MainLoop::shared();
    auto token = std::make_shared<int>(7);
    Weak<int> watch = token;
    bool fired = false;
    auto id = loop.schedule(start + 1.0, [&fired, token] { fired = true; });
    token.reset();
    ASSERT_FALSE(watch.expired()) << "the scheduled block owns its captures";

    loop.cancel(id);
    EXPECT_TRUE(watch.expired()) << "cancel released the captures at once";

    loop.cancel(id);      // already cancelled
    loop.cancel(987654u); // never scheduled
    Clock::advance(2.0);
    EXPECT_FALSE(fired);
}

TEST_F(ClockAdvance, TimerCancelledByAnEarlierOneWithTheSameDeadlineDoesNotFire)
{
    auto& loop = MainLoop::shared();
    std::vector<std::string> fired;
    MainLoop::TimerID victim = 0;
    loop.schedule(start + 1.0, [&] {
        fired.push_back("canceller");
        loop.cancel(victim);
    });
    victim = loop.schedule(start + 1.0, [&] { fired.push_back("victim"); });

    Clock::advance(1.0);
    EXPECT_EQ(fired, std::vector<std::string> { "canceller" });
}

TEST_F(ClockAdvance, FiredBlockReleasesItsCaptures)
{
    auto token = std::make_shared<int>(1);
    Weak<int> watch = token;
    MainLoop::shared().schedule(start + 1.0, [token] { });
    token.reset();
    Clock::advance(1.0);
    EXPECT_TRUE(watch.expired());
}

} // namespace
