#pragma once
// Faults the device profile injects, process-wide. Each is on or off; reading one is a single
// atomic load, so any thread may check it on a hot path. Names are the scenario script's
// ("disk-full", "lock", "torch", "audio-category").
//
//  - diskFull: every file write through Foundation fails with ENOSPC (NSFileWriteOutOfSpaceError)
//    before it touches an existing file, so the old contents stay intact.
//  - lock, torch, audioCategory: read by the capture device and the audio session.
#include <optional>
#include <string_view>

enum class Fault {
    diskFull,
    lock,
    torch,
    audioCategory,
};

namespace Faults {

void set(Fault fault, bool on);
bool isOn(Fault fault);
// Switches every fault off (a fresh device).
void clearAll();

// "disk-full" -> Fault::diskFull; nothing for an unknown name.
std::optional<Fault> named(std::string_view name);
std::string_view name(Fault fault);

} // namespace Faults
