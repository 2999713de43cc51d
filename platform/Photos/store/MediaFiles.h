#pragma once
// The file half of a library change: writing a media file so that it is either complete under
// its final name or not there at all.
//
// Every name is relative to the media folder's descriptor, opened once beneath the device root,
// so no link or rename elsewhere can move a write out of it. A file is first written under a
// temporary name, synced to disk, then linked to its final name (never replacing a file already
// there) and the folder synced. While its change runs, the writer holds a shared lock on the
// file (flock), which is how the sweep at library open tells a live writer's file from debris.
//
// Any thread; no shared state.
#include <Photos/store/StoreError.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>

namespace photos {

struct WriteFaults {
    // Asked before each chunk is written; true makes the write fail as a full disk does.
    std::function<bool()> diskFull;
};

// An open descriptor closed when it goes out of scope.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : m_fd(fd) { }
    ~FileDescriptor() { reset(); }
    FileDescriptor(FileDescriptor&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    FileDescriptor& operator=(FileDescriptor&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_fd = other.m_fd;
            other.m_fd = -1;
        }
        return *this;
    }
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    void reset();

private:
    int m_fd = -1;
};

// Creates `name` in `folder` (it must not exist) with the bytes of `source` (a descriptor open
// for reading on a regular file), synced; `held` keeps the new file open and locked, and is
// valid exactly when the file was created. On failure the file may exist partly written; the
// caller removes it (only when `held` says it created it).
StoreStatus copyIntoFile(int source, const std::string& sourceName, int folder, const std::string& name, const WriteFaults& faults, FileDescriptor& held);
StoreStatus writeIntoFile(std::span<const std::uint8_t> bytes, int folder, const std::string& name, const WriteFaults& faults, FileDescriptor& held);

// Gives the complete file `temporary` its final name and syncs the folder. Refuses (fileSystem,
// `nameTaken` set) when a file of that name already exists; `temporary` is gone on success only.
StoreStatus publishFile(int folder, const std::string& temporary, const std::string& final, bool* nameTaken = nullptr);

// Best effort: removes each named file that exists.
void removeFiles(int folder, std::span<const std::string> names);

} // namespace photos
