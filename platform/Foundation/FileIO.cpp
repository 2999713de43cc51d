/*
 * Reads and writes whole files by device path, through descriptors that Device opens inside its
 * root. A read checks type and size before readAll collects the bytes; a write goes either to a
 * pending file that is committed once complete, or straight into the existing file. These
 * functions return 0 or a positive errno, which fileError turns into a Cocoa error for the caller.
 * mapPath serves code that needs a host path string instead.
 */
#include "FileIO.h"

#include <Foundation/Device.h>
#include <Foundation/Faults.h>
#include <Foundation/NSPathUtilities.h>
#include <Foundation/PendingFile.h>

#include <cerrno>
#include <dirent.h>
#include <limits>
#include <string>
#include <sys/file.h>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Foundation::detail {

// Replaces the contents of `out`; after an error it still holds what was read so far.
int readAll(int fd, PlistData& out, std::uint64_t maxBytes)
{
    out.clear();
    std::uint8_t buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return 0;
        // Tested before appending, so `out` stays within the limit: with a limit of 10 and 8 bytes
        // held, a read of 4 fails, while one of 2 fits exactly.
        if (out.size() + static_cast<size_t>(n) > maxBytes)
            return EFBIG; // grew past the limit while being read
        out.insert(out.end(), buffer, buffer + n);
    }
}

int readDeviceFile(std::string_view devicePath, PlistData& out, std::uint64_t maxBytes)
{
    int fd = Device::openRegularFile(devicePath);
    if (fd < 0)
        return -fd;
    struct stat st;
    int err = 0;
    if (fstat(fd, &st) != 0)
        err = errno;
    else if (static_cast<std::uint64_t>(st.st_size) > maxBytes)
        err = EFBIG;
    if (err == 0) {
        // Reserved only once the size has passed the limit. The size is just a hint, since readAll
        // goes on until end of file.
        out.reserve(static_cast<size_t>(st.st_size));
        err = readAll(fd, out, maxBytes);
    }
    ::close(fd);
    return err;
}

int writeAll(int fd, const std::uint8_t* bytes, size_t length)
{
    if (Faults::isOn(Fault::diskFull))
        return ENOSPC;
    // write may take fewer bytes than asked: if 6 of 10 are taken, the next round sends the
    // remaining 4.
    while (length > 0) {
        ssize_t n = ::write(fd, bytes, length);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        bytes += n;
        length -= static_cast<size_t>(n);
    }
    return 0;
}

int writeDeviceFile(std::string_view devicePath, const std::uint8_t* bytes, size_t length, bool atomic, bool withoutOverwriting)
{
    // writeAll checks this too, but by then an in-place write would already have emptied the file.
    if (Faults::isOn(Fault::diskFull))
        return ENOSPC;
    std::string name;
    int folder = Device::openParent(devicePath, name);
    if (folder < 0)
        return -folder;
    int err = 0;
    struct stat st;
    // The link itself is examined, so even a dangling one counts as existing. A file created after
    // this check is still caught in the in-place branch by O_EXCL.
    if (withoutOverwriting && ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        err = EEXIST;
    } else if (atomic) {
        Foundation::PendingFile pending;
        err = Foundation::PendingFile::create(devicePath, pending);
        if (err == 0)
            err = writeAll(pending.descriptor(), bytes, length);
        // Commit is reached only when every byte was written, so a failed write does not get that
        // far.
        if (err == 0)
            err = pending.commit(!withoutOverwriting);
    } else {
        // In place: the last component may be a link inside the root, resolved confined.
        int flags = O_WRONLY | O_CREAT | O_NOCTTY | O_NONBLOCK | (withoutOverwriting ? O_EXCL : 0);
        // The flags leave out O_TRUNC: the file is emptied only after fstat has shown it to be a
        // regular one. The mode 0666 is narrowed by the process umask.
        int fd = Device::openFile(devicePath, flags, 0666);
        if (fd < 0) {
            err = -fd;
        } else {
            if (::fstat(fd, &st) != 0)
                err = errno;
            else if (!S_ISREG(st.st_mode))
                err = EINVAL;
            else if (!withoutOverwriting && ::ftruncate(fd, 0) != 0)
                err = errno;
            if (err == 0)
                err = writeAll(fd, bytes, length);
            // Some file systems report a delayed write error only at close, so its result counts
            // unless an earlier error is already held.
            if (::close(fd) != 0 && err == 0)
                err = errno;
        }
    }
    ::close(folder);
    return err;
}

// `writing` picks between the read and write variants of a code, and the errno itself stays
// available as the underlying POSIX error.
Ref<NSError> fileError(int errnum, std::string_view devicePath, bool writing)
{
    long code;
    switch (errnum) {
    case ENOENT:
        code = writing ? NSFileNoSuchFileError : NSFileReadNoSuchFileError;
        break;
    case EACCES:
    case EPERM:
    case EROFS:
        code = writing ? NSFileWriteNoPermissionError : NSFileReadNoPermissionError;
        break;
    case ENOSPC:
    case EDQUOT:
        code = NSFileWriteOutOfSpaceError;
        break;
    case EEXIST:
        code = NSFileWriteFileExistsError;
        break;
    case ENAMETOOLONG:
    case EXDEV: // a link that would lead out of the device
    case ELOOP:
        code = writing ? NSFileWriteInvalidFileNameError : NSFileReadInvalidFileNameError;
        break;
    case EFBIG:
        code = writing ? NSFileWriteUnknownError : NSFileReadTooLargeError;
        break;
    default:
        code = writing ? NSFileWriteUnknownError : NSFileReadUnknownError;
        break;
    }
    PlistDictionary info { { NSFilePathErrorKey, std::string(devicePath) } };
    // When reading, EINVAL is what keepRegularFile returns for a FIFO, socket or device.
    if (!writing && errnum == EINVAL)
        info[NSLocalizedDescriptionKey] = "The file “" + std::string(devicePath) + "” is not a regular file and was not read.";
    else if (!writing && errnum == EFBIG)
        info[NSLocalizedDescriptionKey] = "The file “" + std::string(devicePath) + "” is too large to read.";
    return make<NSError>(NSCocoaErrorDomain, code, std::move(info), make<NSError>(NSPOSIXErrorDomain, errnum));
}

// Fails only when the path cannot be mapped; a file that does not exist still gets a host path.
std::optional<std::string> mapPath(std::string_view devicePath, Ref<NSError>* error, bool writing)
{
    auto host = Device::hostPath(devicePath);
    if (!host) {
        PlistDictionary info { { NSFilePathErrorKey, std::string(devicePath) } };
        setError(error, make<NSError>(NSCocoaErrorDomain, writing ? NSFileWriteInvalidFileNameError : NSFileReadInvalidFileNameError, std::move(info)));
    }
    return host;
}

} // namespace Foundation::detail
