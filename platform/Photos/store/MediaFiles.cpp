/*
 * Writes media files in two steps that the caller joins: copyIntoFile() or writeIntoFile() fills a
 * temporary file, then publishFile() gives it its final name. Both writers only supply a byte
 * source and a read-error handler to writeFile(), which does the creating, locking, chunking and
 * syncing. The data is synced before the name is given, so a published name does not stand for
 * bytes still waiting to reach the disk.
 */
#include <Photos/store/MediaFiles.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace photos {

void FileDescriptor::reset()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

namespace {

constexpr std::size_t chunkSize = 64 * 1024;

std::string describe(const std::string& name, int error)
{
    return name + ": " + std::strerror(error);
}

// A used-up quota counts as a full disk, so callers see one code for both.
StoreError writeError(const std::string& target, int error)
{
    if (error == ENOSPC || error == EDQUOT)
        return StoreError { StoreErrorCode::diskFull, "not enough space to write " + describe(target, error) };
    return StoreError { StoreErrorCode::fileSystem, "cannot write " + describe(target, error) };
}

// Writes the bytes produced by `next` (which returns how many bytes it put into the buffer, 0
// at the end, or a negative errno) into a new file `name` of `folder`.
StoreStatus writeFile(int folder, const std::string& name, const WriteFaults& faults, FileDescriptor& held,
    const std::function<long(std::uint8_t*, std::size_t)>& next, const std::function<StoreError(int)>& readError)
{
    // O_EXCL makes the open fail if the name exists, so a valid `held` proves that this call
    // created the file. It is assigned before anything else can fail, and so tells the caller
    // whether there is a file to remove.
    held = FileDescriptor(::openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!held.valid())
        return writeError(name, errno);
    const FileDescriptor& out = held;
    // The lock belongs to the open descriptor and lasts until `held` is closed, beyond the end of
    // this function.
    if (::flock(out.get(), LOCK_SH) != 0)
        return writeError(name, errno);
    std::vector<std::uint8_t> buffer(chunkSize);
    for (;;) {
        const long got = next(buffer.data(), buffer.size());
        if (got < 0)
            return readError(int(-got));
        if (got == 0)
            break;
        // Asked once per chunk: a 150 KiB source is written as 64, 64 and 22 KiB, so it is asked
        // three times, and for an empty source not at all.
        if (faults.diskFull && faults.diskFull())
            return writeError(name, ENOSPC);
        std::size_t done = 0;
        // write() may take only part of a chunk: if 40000 of 65536 bytes go out, the next call
        // starts at 40000 with 25536 left.
        while (done < std::size_t(got)) {
            const ssize_t n = ::write(out.get(), buffer.data() + done, std::size_t(got) - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return writeError(name, errno);
            done += std::size_t(n);
        }
    }
    if (::fsync(out.get()) != 0)
        return writeError(name, errno);
    return std::nullopt;
}

} // namespace

StoreStatus copyIntoFile(int source, const std::string& sourceName, int folder, const std::string& name, const WriteFaults& faults, FileDescriptor& held)
{
    auto next = [&](std::uint8_t* buffer, std::size_t size) -> long {
        for (;;) {
            const ssize_t n = ::read(source, buffer, size);
            if (n < 0 && errno == EINTR)
                continue;
            // The errno travels as a negative count, leaving 0 free to mean the end of the file.
            return n < 0 ? -long(errno) : long(n);
        }
    };
    auto readError = [&](int error) { return StoreError { StoreErrorCode::sourceUnreadable, "cannot read " + describe(sourceName, error) }; };
    return writeFile(folder, name, faults, held, next, readError);
}

StoreStatus writeIntoFile(std::span<const std::uint8_t> bytes, int folder, const std::string& name, const WriteFaults& faults, FileDescriptor& held)
{
    std::size_t at = 0;
    auto next = [&](std::uint8_t* buffer, std::size_t size) -> long {
        // Once all bytes are handed out this is 0, which ends the loop in writeFile().
        const std::size_t n = std::min(size, bytes.size() - at);
        if (n > 0) // an empty span may have no data pointer at all
            std::memcpy(buffer, bytes.data() + at, n);
        at += n;
        return long(n);
    };
    auto readError = [&](int error) { return writeError(name, error); };
    return writeFile(folder, name, faults, held, next, readError);
}

StoreStatus publishFile(int folder, const std::string& temporary, const std::string& final, bool* nameTaken)
{
    // linkat() refuses an existing name, so media already in the folder is never replaced.
    if (::linkat(folder, temporary.c_str(), folder, final.c_str(), 0) != 0) {
        // Saved at once, since later calls may change errno. `nameTaken` is written only when
        // linking fails, and is false for reasons other than an existing name.
        const int error = errno;
        if (nameTaken)
            *nameTaken = error == EEXIST;
        return StoreError { StoreErrorCode::fileSystem, "cannot name the new file " + describe(final, error) };
    }
    ::unlinkat(folder, temporary.c_str(), 0);
    // Syncing the file does not cover its directory entry; the folder needs a sync of its own for
    // the new name to survive a power loss.
    if (::fsync(folder) != 0)
        return StoreError { StoreErrorCode::fileSystem, "cannot sync the folder of " + describe(final, errno) };
    return std::nullopt;
}

void removeFiles(int folder, std::span<const std::string> names)
{
    // Results are ignored, so a missing name does not stop the rest from being removed.
    for (const auto& name : names)
        ::unlinkat(folder, name.c_str(), 0);
}

} // namespace photos
