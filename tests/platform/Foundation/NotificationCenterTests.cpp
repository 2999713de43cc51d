// The notification centre: selectors through the runtime, filters, removal during a post, weak
// observers, block tokens, and delivery on the posting thread.
#include <Dispatch/DispatchQueue.h>
#include <Dispatch/MainLoop.h>
#include <Dispatch/Testing.h>
#include <Foundation/NSNotificationCenter.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Exercises a notification centre with two kinds of observer: objects called through a selector,
// and blocks tied to a token. Listener is the object kind; it records what it received and on
// which thread, and can run a callback in the middle of a post. Poster only serves as a sender to
// filter on. Tests register observers, post, and compare the records, which can be done straight
// after the post because delivery without a queue is synchronous.
class Listener : public NSObject {
public:
    OBJC_CLASS_WITH_METHODS(Listener, NSObject)

    void received(Ref<NSNotification> notification)
    {
        names.push_back(notification->name());
        last = notification;
        thread = std::this_thread::get_id();
        // Runs after the fields are filled in, so a callback that changes the centre's
        // registrations cannot disturb the record.
        if (onReceive)
            onReceive();
    }
    void ping() { ++pings; }

    std::vector<std::string> names;
    Ref<NSNotification> last;
    std::thread::id thread;
    int pings = 0;
    std::function<void()> onReceive;
};

// Links selector names to member functions so the centre can call them by string. The colon in
// "received:" stands for the one argument, the notification; "ping" takes none.
void Listener::objcRegisterMethods(Class cls)
{
    objc::addMember<&Listener::received>(cls, "received:");
    objc::addMember<&Listener::ping>(cls, "ping");
}

class Poster : public NSObject {
public:
    OBJC_CLASS(Poster, NSObject)
};

class NotificationCenterTests : public ::testing::Test {
protected:
    // Each test gets its own centre, so registrations cannot carry over from one test to another.
    Ref<NSNotificationCenter> center = make<NSNotificationCenter>();
};

TEST_F(NotificationCenterTests, SelectorReceivesTheNotificationThroughTheRuntime)
{
    auto listener = make<Listener>();
    auto poster = make<Poster>();
    center->addObserver(listener.get(), "received:", "Changed", nullptr);
    // A second registration of the same observer for the same name is independent: one post calls
    // both selectors once each.
    center->addObserver(listener.get(), "ping", "Changed", nullptr);
    center->postNotificationName("Changed", poster.get(), PlistDictionary { { "level", 3 } });
    center->postNotificationName("Other", poster.get());

    EXPECT_EQ(listener->names, std::vector<std::string> { "Changed" });
    EXPECT_EQ(listener->pings, 1);
    ASSERT_TRUE(listener->last);
    EXPECT_EQ(listener->last->object(), poster);
    EXPECT_EQ(listener->last->userInfo().at("level").intValue(), 3);
}

TEST_F(NotificationCenterTests, FiltersByNameAndObject)
{
    auto a = make<Poster>();
    auto b = make<Poster>();
    struct Case {
        const char* name;
        Poster* object;
        std::vector<std::string> expected; // names received from: a "N", b "N", a "M", nobody "N"
        const char* why;
    };
    // An empty name matches every name and a null object matches every sender. With "" and a, the
    // posts N from a, N from b, M from a and N from nobody leave the first and third: N, M.
    const Case cases[] = {
        { "N", nullptr, { "N", "N", "N" }, "any object" },
        { "N", a.get(), { "N" }, "only from a" },
        { "", a.get(), { "N", "M" }, "any name from a" },
        { "", nullptr, { "N", "N", "M", "N" }, "everything" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.why);
        auto listener = make<Listener>();
        center->addObserver(listener.get(), "received:", c.name, c.object);
        center->postNotificationName("N", a.get());
        center->postNotificationName("N", b.get());
        center->postNotificationName("M", a.get());
        center->postNotificationName("N", nullptr);
        EXPECT_EQ(listener->names, c.expected);
        center->removeObserver(listener.get());
    }
}

TEST_F(NotificationCenterTests, ObserverRemovedDuringAPostIsNotCalled)
{
    auto first = make<Listener>();
    auto second = make<Listener>();
    center->addObserver(first.get(), "received:", "N", nullptr);
    center->addObserver(second.get(), "received:", "N", nullptr);
    // The first observer removes the second while the post is under way. The centre must therefore
    // allow changes from inside a handler, and check that an observer is still registered before
    // calling it, not just when the post begins.
    first->onReceive = [&] { center->removeObserver(second.get()); };
    center->postNotificationName("N", nullptr);
    EXPECT_EQ(first->names.size(), 1u);
    EXPECT_TRUE(second->names.empty());
}

TEST_F(NotificationCenterTests, RemovalByNameAndObjectKeepsTheRest)
{
    auto listener = make<Listener>();
    auto poster = make<Poster>();
    center->addObserver(listener.get(), "received:", "A", nullptr);
    center->addObserver(listener.get(), "received:", "B", nullptr);
    center->addObserver(listener.get(), "received:", "B", poster.get());
    // A null object in a removal means any object, so this drops both "B" registrations, including
    // the one limited to poster. Only "A" is left.
    center->removeObserver(listener.get(), "B", nullptr);
    center->postNotificationName("A", nullptr);
    center->postNotificationName("B", poster.get());
    EXPECT_EQ(listener->names, std::vector<std::string> { "A" });
}

TEST_F(NotificationCenterTests, AGoneObserverIsSkipped)
{
    auto kept = make<Listener>();
    Weak<Listener> watch;
    {
        auto gone = make<Listener>();
        watch = gone;
        center->addObserver(gone.get(), "received:", "N", nullptr);
    }
    center->addObserver(kept.get(), "received:", "N", nullptr);
    EXPECT_TRUE(watch.expired()); // the centre does not keep it alive
    center->postNotificationName("N", nullptr);
    // Posting twice shows that meeting a dead observer neither stops delivery to the others nor
    // upsets the next post.
    center->postNotificationName("N", nullptr);
    EXPECT_EQ(kept->names.size(), 2u);
}

TEST_F(NotificationCenterTests, BlockObserverLivesAsLongAsItsToken)
{
    int calls = 0;
    // The caller has to keep the token, since dropping it ends the observation.
    auto token = center->addObserverForName("N", nullptr, nullptr, [&](const Ref<NSNotification>&) { ++calls; });
    center->postNotificationName("N", nullptr);
    EXPECT_EQ(calls, 1);
    center->removeObserver(token.get());
    center->postNotificationName("N", nullptr);
    EXPECT_EQ(calls, 1);

    {
        // This post raises calls from 1 to 2. The token then goes out of scope without
        // removeObserver, and the next post must leave the count at 2.
        auto dropped = center->addObserverForName("N", nullptr, nullptr, [&](const Ref<NSNotification>&) { ++calls; });
        center->postNotificationName("N", nullptr);
    }
    center->postNotificationName("N", nullptr);
    EXPECT_EQ(calls, 2);
}

TEST_F(NotificationCenterTests, DeliveryIsOnThePostingThreadOrTheGivenQueue)
{
    auto listener = make<Listener>();
    center->addObserver(listener.get(), "received:", "N", nullptr);
    std::atomic<bool> onMainQueue { false };
    // The token is held to the end of the test so that the observer still exists when the main
    // queue gets to its block.
    auto token = center->addObserverForName("N", nullptr, DispatchQueue::main(), [&](const Ref<NSNotification>&) {
        onMainQueue = MainLoop::isMainThread();
    });

    std::thread::id poster;
    std::thread thread([&] {
        poster = std::this_thread::get_id();
        center->postNotificationName("N", nullptr);
    });
    // Joining first makes it valid to read poster and listener->thread, which are plain variables
    // written on the other thread.
    thread.join();
    EXPECT_EQ(listener->thread, poster); // synchronous, on the poster's thread
    // Delivery to a queue is not finished when the post returns, so the test waits for the block
    // to run instead of checking at once.
    EXPECT_TRUE(Dispatch::runUntil([&] { return onMainQueue.load(); }));
}

TEST_F(NotificationCenterTests, RegistrationAndPostingFromManyThreads)
{
    std::atomic<int> calls { 0 };
    std::vector<std::thread> threads;
    // Sized in advance so each thread writes only its own slot and the vector never reallocates.
    // The tokens also outlive the threads, which keeps the observers registered.
    std::vector<Ref<NSObject>> tokens(8);
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            tokens[t] = center->addObserverForName("N", nullptr, nullptr, [&](const Ref<NSNotification>&) { ++calls; });
            // Nobody observes "M", so these posts add no calls. They make the centre look through
            // its registrations while other threads are adding to them.
            for (int i = 0; i < 100; ++i)
                center->postNotificationName("M", nullptr);
        });
    for (auto& t : threads)
        t.join();
    center->postNotificationName("N", nullptr);
    // One call for each of the 8 tokens: fewer would mean a registration was lost in the race.
    EXPECT_EQ(calls.load(), 8);
}

} // namespace
