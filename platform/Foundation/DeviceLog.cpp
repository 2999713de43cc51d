/*
 * Keeps events and subscribers in memory behind one mutex: record stamps an event, passes it to
 * the subscribers in order of their ids, then stores it. Readers get copies, which later calls do
 * not change.
 */
#include <Foundation/DeviceLog.h>

#include <Dispatch/Clock.h>

#include <map>
#include <mutex>

namespace DeviceLog {
namespace {

struct State {
    std::mutex lock;
    std::vector<DeviceEvent> events;
    std::map<std::uint64_t, Subscriber> subscribers;
    // Ids are not reused, so unsubscribing twice with the same id cannot remove a later
    // subscriber.
    std::uint64_t next = 1;
};

State& state()
{
    static State* shared = new State;
    return *shared;
}

} // namespace

void record(std::string_view kind, std::string_view detail)
{
    DeviceEvent event { std::string(kind), std::string(detail), Clock::now() };
    auto& s = state();
    std::lock_guard guard(s.lock);
    // The mutex is not recursive, so a subscriber must not call events, clear or unsubscribe
    // either.
    for (auto& [id, subscriber] : s.subscribers)
        subscriber(event);
    s.events.push_back(std::move(event));
}

std::vector<DeviceEvent> events()
{
    auto& s = state();
    std::lock_guard guard(s.lock);
    return s.events;
}

std::vector<DeviceEvent> events(std::string_view kind)
{
    auto& s = state();
    std::lock_guard guard(s.lock);
    std::vector<DeviceEvent> out;
    for (auto& e : s.events)
        if (e.kind == kind)
            out.push_back(e);
    return out;
}

void clear()
{
    auto& s = state();
    std::lock_guard guard(s.lock);
    s.events.clear();
}

std::uint64_t subscribe(Subscriber subscriber)
{
    auto& s = state();
    std::lock_guard guard(s.lock);
    std::uint64_t id = s.next++;
    s.subscribers.emplace(id, std::move(subscriber));
    return id;
}

void unsubscribe(std::uint64_t id)
{
    auto& s = state();
    std::lock_guard guard(s.lock);
    s.subscribers.erase(id);
}

} // namespace DeviceLog
