#include "FileIO.h"

#include <Foundation/Device.h>
#include <Foundation/Faults.h>
#include <Foundation/NSPathUtilities.h>

#include <cerrno>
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
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        int err = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(fd);
        return err;
    }
    out.clear();
    out.reserve(static_cast<size_t>(st.st_size));
    std::uint8_t buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            int err = errno;
            ::close(fd);
            return err;
        }
        if (n == 0)
            break;
        out.insert(out.end(), buffer, buffer + n);
    }
    ::close(fd);
    return 0;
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

} // namespace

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
        code = writing ? NSFileWriteInvalidFileNameError : NSFileReadInvalidFileNameError;
        break;
    default:
        code = writing ? NSFileWriteUnknownError : NSFileReadUnknownError;
        break;
    }
    PlistDictionary info { { NSFilePathErrorKey, std::string(devicePath) } };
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
