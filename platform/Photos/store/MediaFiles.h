#pragma once
// The file half of a library change: writing a media file so that it is either complete under
// its final name or not there at all.
//
// A file is first written under a temporary name in the same folder, synced to disk, then
// linked to its final name (never replacing a file already there) and the folder synced. The
// caller keeps the list of names it created so a failed change can remove all of them.
//
// Host paths; the device root check is the caller's. Any thread; no shared state.
#include <Photos/store/StoreError.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>

namespace photos {

struct WriteFaults {
    // Asked before each chunk is written; true makes the write fail as a full disk does.
    std::function<bool()> diskFull;
};

// Creates `target` (which must not exist) with the bytes of `source`, synced. On failure the
// target may exist partly written; the caller removes it.
StoreStatus copyIntoFile(const std::filesystem::path& source, const std::filesystem::path& target, const WriteFaults& faults);
StoreStatus writeIntoFile(std::span<const std::uint8_t> bytes, const std::filesystem::path& target, const WriteFaults& faults);

// Gives the complete file `temporary` its final name and syncs the folder. Refuses (fileSystem)
// when a file of that name already exists; `temporary` is gone on success only.
StoreStatus publishFile(const std::filesystem::path& temporary, const std::filesystem::path& final);

// Best effort: removes each file that exists.
void removeFiles(std::span<const std::filesystem::path> files);

} // namespace photos
