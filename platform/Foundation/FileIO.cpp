#include "FileIO.h"

#include <Foundation/Device.h>
#include <Foundation/Faults.h>
#include <Foundation/NSPathUtilities.h>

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

int readWholeFile(const std::string& hostPath, PlistData& out)
{
    int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    struct stat st;
    int err = fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
    if (!err) {
        out.reserve(static_cast<size_t>(st.st_size));
        err = readAll(fd, out, std::numeric_limits<std::uint64_t>::max());
    }
    ::close(fd);
    return err;
}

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
        if (out.size() + static_cast<size_t>(n) > maxBytes)
            return EFBIG; // grew past the limit while being read
        out.insert(out.end(), buffer, buffer + n);
    }
}

int readDeviceFile(std::string_view devicePath, PlistData& out, std::uint64_t maxBytes)
{
    int fd = Device::openFile(devicePath, O_RDONLY | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return -fd;
    struct stat st;
    int err = 0;
    if (fstat(fd, &st) != 0)
        err = errno;
    else if (S_ISDIR(st.st_mode))
        err = EISDIR;
    else if (!S_ISREG(st.st_mode))
        err = EINVAL;
    else if (static_cast<std::uint64_t>(st.st_size) > maxBytes)
        err = EFBIG;
    if (err == 0) {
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

namespace {

int writeAtomically(const std::string& hostPath, const std::uint8_t* bytes, size_t length)
{
    std::string folder = stringByDeletingLastPathComponent(hostPath);
    std::string name(1, '.');
    name += lastPathComponent(hostPath);
    name += ".XXXXXX";
    std::string pattern = stringByAppendingPathComponent(folder, name);
    int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        return errno;
    int err = writeAll(fd, bytes, length);
    if (err == 0) {
        mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
        if (::fsync(fd) != 0)
            err = errno;
    }
    if (::close(fd) != 0 && err == 0)
        err = errno;
    if (err == 0 && ::rename(pattern.c_str(), hostPath.c_str()) != 0)
        err = errno;
    if (err != 0)
        ::unlink(pattern.c_str());
    return err;
}

// Temporary files of earlier atomic writes of `name` whose writer is gone (killed mid-write):
// a live writer holds its file's lock, so only files whose lock is free are removed.
void sweepTemporaryFiles(int folder, const std::string& name)
{
    const std::string prefix = "." + name + ".";
    int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return;
    }
    std::vector<std::string> stale;
    while (dirent* entry = ::readdir(dir)) {
        std::string_view candidate = entry->d_name;
        if (candidate.size() != prefix.size() + 6 || !candidate.starts_with(prefix))
            continue;
        int file = ::openat(folder, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (file < 0)
            continue;
        struct stat st;
        if (::fstat(file, &st) == 0 && S_ISREG(st.st_mode) && ::flock(file, LOCK_EX | LOCK_NB) == 0)
            stale.emplace_back(candidate);
        ::close(file);
    }
    ::closedir(dir);
    for (const std::string& file : stale)
        ::unlinkat(folder, file.c_str(), 0);
}

int writeAtomicallyIn(int folder, const std::string& name, const std::uint8_t* bytes, size_t length)
{
    sweepTemporaryFiles(folder, name);
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
        std::uint8_t random[6];
        if (::getentropy(random, sizeof random) != 0)
            return errno;
        temporary = "." + name + ".";
        for (std::uint8_t r : random)
            temporary += letters[r % (sizeof letters - 1)];
        fd = ::openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return errno;
    }
    if (fd < 0)
        return EEXIST;
    // Held until the file is renamed or removed: tells a live write from a killed one's debris.
    int err = ::flock(fd, LOCK_EX) == 0 ? 0 : errno;
    if (err == 0)
        err = writeAll(fd, bytes, length);
    if (err == 0 && ::fsync(fd) != 0)
        err = errno;
    if (err == 0 && ::renameat(folder, temporary.c_str(), folder, name.c_str()) != 0)
        err = errno;
    if (err != 0)
        ::unlinkat(folder, temporary.c_str(), 0);
    if (::close(fd) != 0 && err == 0)
        err = errno;
    if (err == 0)
        ::fsync(folder);
    return err;
}

} // namespace

int writeDeviceFile(std::string_view devicePath, const std::uint8_t* bytes, size_t length, bool atomic, bool withoutOverwriting)
{
    if (Faults::isOn(Fault::diskFull))
        return ENOSPC;
    std::string name;
    int folder = Device::openParent(devicePath, name);
    if (folder < 0)
        return -folder;
    int err = 0;
    struct stat st;
    if (withoutOverwriting && ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        err = EEXIST;
    } else if (atomic) {
        err = writeAtomicallyIn(folder, name, bytes, length);
    } else {
        // In place: the last component may be a link inside the root, resolved confined.
        int flags = O_WRONLY | O_CREAT | O_NOCTTY | O_NONBLOCK | (withoutOverwriting ? O_EXCL : 0);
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
            if (::close(fd) != 0 && err == 0)
                err = errno;
        }
    }
    ::close(folder);
    return err;
}

int writeWholeFile(const std::string& hostPath, const std::uint8_t* bytes, size_t length, bool atomic, bool withoutOverwriting)
{
    // Checked before the target is opened: a full disk must not truncate what is there.
    if (Faults::isOn(Fault::diskFull))
        return ENOSPC;
    if (withoutOverwriting && ::access(hostPath.c_str(), F_OK) == 0)
        return EEXIST;
    if (atomic)
        return writeAtomically(hostPath, bytes, length);
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (withoutOverwriting ? O_EXCL : O_TRUNC);
    int fd = ::open(hostPath.c_str(), flags, 0666);
    if (fd < 0)
        return errno;
    int err = writeAll(fd, bytes, length);
    if (::close(fd) != 0 && err == 0)
        err = errno;
    return err;
}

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
    if (!writing && errnum == EINVAL)
        info[NSLocalizedDescriptionKey] = "The file “" + std::string(devicePath) + "” is not a regular file and was not read.";
    else if (!writing && errnum == EFBIG)
        info[NSLocalizedDescriptionKey] = "The file “" + std::string(devicePath) + "” is too large to read.";
    return make<NSError>(NSCocoaErrorDomain, code, std::move(info), make<NSError>(NSPOSIXErrorDomain, errnum));
}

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
