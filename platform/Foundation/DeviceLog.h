#pragma once
// The device log: what the phone does that has no picture - haptics, background tasks, the
// audio session, opened URLs. Platform code records an event; tests, scenarios and the window
// read them. Separate from the printed lines of Log.h.
//
// An event has a kind ("haptic", "background-task", "audio-session", "open-url") and a detail
// ("notification success", "begin 1", "category playAndRecord", "prefs:root=General"), stamped
// with the process clock. Events are kept in order until clear(). Subscribers run on the
// recording thread under the log's lock and must not record themselves. Thread-safe.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct DeviceEvent {
    std::string kind;
    std::string detail;
    double time = 0; // Clock::now() when recorded

    friend bool operator==(const DeviceEvent& a, const DeviceEvent& b) { return a.kind == b.kind && a.detail == b.detail; }
};

namespace DeviceLog {

void record(std::string_view kind, std::string_view detail);
std::vector<DeviceEvent> events();
// Only the events of one kind, in order.
std::vector<DeviceEvent> events(std::string_view kind);
void clear();

using Subscriber = std::function<void(const DeviceEvent&)>;
std::uint64_t subscribe(Subscriber subscriber);
void unsubscribe(std::uint64_t id);

} // namespace DeviceLog
