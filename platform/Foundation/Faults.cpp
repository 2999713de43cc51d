/*
 * Holds one process-wide atomic switch per fault and translates faults to and from their script
 * names, using the enum value as the index into both tables.
 */
#include <Foundation/Faults.h>

#include <array>
#include <atomic>

namespace Faults {
namespace {

// Must keep the order of enum Fault: "torch" is at index 2, the value of Fault::torch.
constexpr std::array<std::string_view, 4> names = { "disk-full", "lock", "torch", "audio-category" };

std::array<std::atomic<bool>, names.size()>& switches()
{
    static std::array<std::atomic<bool>, names.size()> shared {};
    return shared;
}

} // namespace

void set(Fault fault, bool on)
{
    switches()[static_cast<size_t>(fault)].store(on, std::memory_order_release);
}

bool isOn(Fault fault)
{
    return switches()[static_cast<size_t>(fault)].load(std::memory_order_acquire);
}

void clearAll()
{
    for (auto& s : switches())
        s.store(false, std::memory_order_release);
}

std::optional<Fault> named(std::string_view name)
{
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name)
            return static_cast<Fault>(i);
    return std::nullopt;
}

std::string_view name(Fault fault)
{
    return names[static_cast<size_t>(fault)];
}

} // namespace Faults
