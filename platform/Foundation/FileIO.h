#pragma once
// Private to Foundation: whole-file reads and writes, and the errors they become. Device paths
// are opened confined to the root (Device::openFile); every write checks the disk-full fault
// before it changes anything on disk.
#include <Foundation/NSError.h>
#include <Foundation/PlistValue.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Foundation::detail {

// A regular file of at most `maxBytes`, read through one confined descriptor. The open never
// blocks: a FIFO, socket or device file is refused at once (EINVAL), a folder is EISDIR and a
// file over the limit EFBIG, before anything is read. 0 or an errno value.
int readDeviceFile(std::string_view devicePath, PlistData& out, std::uint64_t maxBytes);
// Atomic: written as a PendingFile (a locked temporary file beside the target, flushed and
// renamed over it; earlier writes' abandoned temporaries are swept first), so the target is
// the old file or the new one, never part of either. Direct: the target is written in place.
// `withoutOverwriting` refuses (EEXIST) a target that exists. 0 or an errno value.
int writeDeviceFile(std::string_view devicePath, const std::uint8_t* bytes, size_t length, bool atomic, bool withoutOverwriting = false);
// Reads everything from `fd` (a regular file already checked), failing with EFBIG past
// `maxBytes`.
int readAll(int fd, PlistData& out, std::uint64_t maxBytes);

// Writes through `fd`, failing with ENOSPC while the disk-full fault is on.
int writeAll(int fd, const std::uint8_t* bytes, size_t length);

// The Cocoa file error for an errno value (reading or writing), with the POSIX error beneath.
Ref<NSError> fileError(int errnum, std::string_view devicePath, bool writing);

// Maps a device path; a refused path stores an invalid-file-name error and gives nothing.
std::optional<std::string> mapPath(std::string_view devicePath, Ref<NSError>* error, bool writing);

} // namespace Foundation::detail
