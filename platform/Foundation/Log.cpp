/*
 * Delivers each line to standard output and then to the subscribers through one process-wide sink.
 * The sink's mutex is held for the whole delivery, which is what keeps lines whole and in one
 * order. NSLog formats its text and hands it to print, while a Capture subscribes itself and
 * stores lines under a second lock of its own, taken inside the sink's lock.
 */
#include <Foundation/Log.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <map>

namespace Log {
namespace {

struct Sink {
    std::mutex lock;
    std::map<SubscriptionID, Subscriber> subscribers;
    SubscriptionID next = 1;
    std::atomic<bool> standardOutput { true };
};

Sink& sink()
{
    // Never freed, so code that logs from a static destructor at exit still finds a live mutex.
    static Sink* shared = new Sink;
    return *shared;
}

} // namespace

void print(std::string_view line)
{
    if (line.ends_with('\n'))
        line.remove_suffix(1);
    auto& s = sink();
    std::lock_guard guard(s.lock);
    if (s.standardOutput.load(std::memory_order_relaxed)) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
    // Ids only grow and the map is sorted by id, so subscribers hear a line in the order they
    // subscribed.
    for (auto& [id, subscriber] : s.subscribers)
        subscriber(line);
}

SubscriptionID subscribe(Subscriber subscriber)
{
    auto& s = sink();
    std::lock_guard guard(s.lock);
    SubscriptionID id = s.next++;
    s.subscribers.emplace(id, std::move(subscriber));
    return id;
}

void unsubscribe(SubscriptionID id)
{
    auto& s = sink();
    std::lock_guard guard(s.lock);
    s.subscribers.erase(id);
}

void setStandardOutputEnabled(bool enabled)
{
    sink().standardOutput.store(enabled, std::memory_order_relaxed);
}

// m_id is declared last, so m_lock and m_lines already exist when subscribe makes this object
// reachable from other threads.
Capture::Capture()
    : m_id(subscribe([this](std::string_view line) {
        std::lock_guard guard(m_lock);
        m_lines.emplace_back(line);
    }))
{
}

Capture::~Capture()
{
    // Waits for the sink's lock, so a delivery in progress finishes before the members it writes
    // to are destroyed.
    unsubscribe(m_id);
}

std::vector<std::string> Capture::lines() const
{
    std::lock_guard guard(m_lock);
    return m_lines;
}

bool Capture::contains(std::string_view line) const
{
    std::lock_guard guard(m_lock);
    return std::find(m_lines.begin(), m_lines.end(), line) != m_lines.end();
}

void Capture::clear()
{
    std::lock_guard guard(m_lock);
    m_lines.clear();
}

} // namespace Log

void NSLog(const char* format, ...)
{
    if (!format)
        return;
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    // Measuring consumes the argument list, so it runs on the copy and args stays fresh for the
    // second pass.
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0)
        std::vsnprintf(text.data(), text.size() + 1, format, args);
    va_end(args);
    Log::print(text);
}
