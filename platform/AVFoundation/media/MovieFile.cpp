/*
 * Opens movie files for reading or writing and wraps the descriptor so the last copy closes it.
 * Each open turns a failure into an error naming the file, and passes a good descriptor to
 * adopt(). The position that seek() moves belongs to the caller, not the kernel, so it suits reads
 * and writes that take an explicit offset.
 */
#include <AVFoundation/media/MovieFile.h>

#include <AVFoundation/media/FFmpeg.h>
#include <Foundation/Device.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace media {

MovieFile::Descriptor::~Descriptor()
{
    ::close(fd);
}

MediaError openError(int errnum, std::string_view name, bool writing)
{
    std::string what = std::string(writing ? "cannot create the movie file “" : "cannot open the movie file “") + std::string(name) + "”: ";
    if (errnum == EINVAL)
        return { MediaErrorCode::CannotOpen, what + "not a regular file" };
    return { MediaErrorCode::CannotOpen, what + std::strerror(errnum) };
}

MediaResult<MovieFile> MovieFile::readDevice(std::string_view devicePath)
{
    const int fd = Device::openRegularFile(devicePath);
    // Device calls report failure as a negative errno value, hence the sign change.
    if (fd < 0)
        return openError(-fd, devicePath, false);
    return adopt(fd, std::string(devicePath));
}

MediaResult<MovieFile> MovieFile::writeDevice(std::string_view devicePath)
{
    const int fd = Device::keepRegularFile(Device::openFile(devicePath, O_RDWR | O_CREAT | O_TRUNC | O_NONBLOCK | O_NOCTTY, 0666));
    if (fd < 0)
        return openError(-fd, devicePath, true);
    return adopt(fd, std::string(devicePath));
}

MediaResult<MovieFile> MovieFile::readHost(const std::string& hostPath)
{
    // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer, so the regular-file
    // check gets its chance to refuse it.
    const int opened = ::open(hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (opened < 0)
        return openError(errno, hostPath, false);
    const int fd = Device::keepRegularFile(opened);
    if (fd < 0)
        return openError(-fd, hostPath, false);
    return adopt(fd, hostPath);
}

MediaResult<MovieFile> MovieFile::writeHost(const std::string& hostPath)
{
    const int fd = ::open(hostPath.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return openError(errno, hostPath, true);
    return adopt(fd, hostPath);
}

std::int64_t MovieFile::seek(std::int64_t& position, std::int64_t offset, int whence) const
{
    // AVSEEK_FORCE is a hint bit FFmpeg may add to whence; left in, it would defeat the
    // comparisons below.
    whence &= ~AVSEEK_FORCE;
    if (whence == AVSEEK_SIZE || whence == SEEK_END) {
        struct stat st;
        if (::fstat(descriptor(), &st) != 0)
            return AVERROR(errno);
        if (whence == AVSEEK_SIZE)
            return st.st_size;
        // In a 1000 byte file, SEEK_END with -100 gives 900.
        offset += st.st_size;
    } else if (whence == SEEK_CUR) {
        offset += position;
    } else if (whence != SEEK_SET) {
        return AVERROR(EINVAL);
    }
    // Refused before `position` changes, so a failed seek leaves the caller's place intact.
    if (offset < 0)
        return AVERROR(EINVAL);
    position = offset;
    return offset;
}

MovieFile MovieFile::adopt(int fd, std::string name)
{
    MovieFile file;
    file.m_file = std::make_shared<Descriptor>(fd);
    file.m_name = std::move(name);
    return file;
}

} // namespace media
