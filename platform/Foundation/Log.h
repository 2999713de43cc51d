#pragma once
// The log sink: every line the system "writes to standard output" (the product's printed
// lines, NSLog) goes through here, one line per call, so tests and the simulator can read what
// an app printed.
//
// Lines go to standard output by default (setStandardOutputEnabled turns that off) and to every
// subscriber, in the order they were written; a line is delivered whole, never interleaved with
// another. Subscribers run on the writing thread, under the sink's lock: they must not write to
// the log themselves. Thread-safe.
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace Log {

// The product's print(...): writes `line` as one line (a trailing newline is not needed).
void print(std::string_view line);

using Subscriber = std::function<void(std::string_view line)>;
using SubscriptionID = std::uint64_t;
SubscriptionID subscribe(Subscriber subscriber);
void unsubscribe(SubscriptionID id);

void setStandardOutputEnabled(bool enabled);

// Collects every line written while it lives.
class Capture {
public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    std::vector<std::string> lines() const;
    bool contains(std::string_view line) const;
    void clear();

private:
    mutable std::mutex m_lock;
    std::vector<std::string> m_lines;
    SubscriptionID m_id;
};

} // namespace Log

// The device's NSLog, printf-style: the formatted text as one line through the sink.
void NSLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
