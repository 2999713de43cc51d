#include <Photos/store/MediaFiles.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace photos {

namespace {

constexpr std::size_t chunkSize = 64 * 1024;

// An open descriptor closed when it goes out of scope.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) { }
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    // Closes now, reporting the error a deferred write may surface only here.
    int close()
    {
        const int rc = ::close(m_fd);
        m_fd = -1;
        return rc;
    }

private:
    int m_fd;
};

std::string describe(const std::filesystem::path& file, int error)
{
    return file.filename().string() + ": " + std::strerror(error);
}

StoreError writeError(const std::filesystem::path& target, int error)
{
    if (error == ENOSPC || error == EDQUOT)
        return StoreError { StoreErrorCode::diskFull, "not enough space to write " + describe(target, error) };
    return StoreError { StoreErrorCode::fileSystem, "cannot write " + describe(target, error) };
}

// Writes the bytes produced by `next` (which returns how many bytes it put into the buffer, 0
// at the end, or a negative errno) into a new file at `target`.
StoreStatus writeFile(const std::filesystem::path& target, const WriteFaults& faults,
    const std::function<long(std::uint8_t*, std::size_t)>& next, const std::function<StoreError(int)>& readError)
{
    FileDescriptor out(::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (!out.valid())
        return writeError(target, errno);
    std::vector<std::uint8_t> buffer(chunkSize);
    for (;;) {
        const long got = next(buffer.data(), buffer.size());
        if (got < 0)
            return readError(int(-got));
        if (got == 0)
            break;
        if (faults.diskFull && faults.diskFull())
            return writeError(target, ENOSPC);
        std::size_t done = 0;
        while (done < std::size_t(got)) {
            const ssize_t n = ::write(out.get(), buffer.data() + done, std::size_t(got) - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return writeError(target, errno);
            done += std::size_t(n);
        }
    }
    if (::fsync(out.get()) != 0 || out.close() != 0)
        return writeError(target, errno);
    return std::nullopt;
}

} // namespace

StoreStatus copyIntoFile(const std::filesystem::path& source, const std::filesystem::path& target, const WriteFaults& faults)
{
    FileDescriptor in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (!in.valid()) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            return StoreError { StoreErrorCode::sourceMissing, "no such file: " + source.filename().string() };
        return StoreError { StoreErrorCode::sourceUnreadable, "cannot read " + describe(source, error) };
    }
    struct stat info {};
    if (::fstat(in.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return StoreError { StoreErrorCode::sourceUnreadable, "not a regular file: " + source.filename().string() };
    auto next = [&](std::uint8_t* buffer, std::size_t size) -> long {
        for (;;) {
            const ssize_t n = ::read(in.get(), buffer, size);
            if (n < 0 && errno == EINTR)
                continue;
            return n < 0 ? -long(errno) : long(n);
        }
    };
    auto readError = [&](int error) { return StoreError { StoreErrorCode::sourceUnreadable, "cannot read " + describe(source, error) }; };
    return writeFile(target, faults, next, readError);
}

StoreStatus writeIntoFile(std::span<const std::uint8_t> bytes, const std::filesystem::path& target, const WriteFaults& faults)
{
    std::size_t at = 0;
    auto next = [&](std::uint8_t* buffer, std::size_t size) -> long {
        const std::size_t n = std::min(size, bytes.size() - at);
        if (n > 0) // an empty span may have no data pointer at all
            std::memcpy(buffer, bytes.data() + at, n);
        at += n;
        return long(n);
    };
    auto readError = [&](int error) { return writeError(target, error); };
    return writeFile(target, faults, next, readError);
}

StoreStatus publishFile(const std::filesystem::path& temporary, const std::filesystem::path& final)
{
    // link() refuses an existing name, so media already in the folder is never replaced.
    if (::link(temporary.c_str(), final.c_str()) != 0)
        return StoreError { StoreErrorCode::fileSystem, "cannot name the new file " + describe(final, errno) };
    ::unlink(temporary.c_str());
    FileDescriptor folder(::open(final.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid() || ::fsync(folder.get()) != 0)
        return StoreError { StoreErrorCode::fileSystem, "cannot sync the folder of " + describe(final, errno) };
    return std::nullopt;
}

void removeFiles(std::span<const std::filesystem::path> files)
{
    for (const auto& file : files) {
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
    }
}

} // namespace photos
