#pragma once
// Internal: a movie file the engine reads or writes, as an open descriptor and the name its
// errors give. The engine never opens files by name itself: FFmpeg reads and writes through
// callbacks on this descriptor, so a device file is reached only the way it was opened.
//
// Copies share the descriptor (closed with the last copy); readers and writers keep their own
// position, so sharing never moves another user's place.
#include <AVFoundation/media/MediaResult.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace media {

class MovieFile {
public:
    // A device file for reading, opened confined beneath the device root. Only a regular file is
    // opened, at once: a FIFO, socket or device is refused without waiting for a writer.
    static MediaResult<MovieFile> readDevice(std::string_view devicePath);
    // A device file for writing, created or emptied, opened confined as readDevice; something
    // other than a regular file there is refused.
    static MediaResult<MovieFile> writeDevice(std::string_view devicePath);
    // A host file for reading (tools and tests that look at files outside the device), with the
    // same regular-file check.
    static MediaResult<MovieFile> readHost(const std::string& hostPath);
    // A new or emptied host file for writing (tools and tests).
    static MediaResult<MovieFile> writeHost(const std::string& hostPath);
    // Takes `fd` (a descriptor already opened and checked); `name` is what errors call it.
    static MovieFile adopt(int fd, std::string name);

    int descriptor() const { return m_file ? m_file->fd : -1; }
    const std::string& name() const { return m_name; }

    // FFmpeg's seek on this file for a user whose next read or write is at `position`: moves it
    // and gives the new place, gives the file's size for AVSEEK_SIZE, or an AVERROR.
    std::int64_t seek(std::int64_t& position, std::int64_t offset, int whence) const;

private:
    struct Descriptor {
        explicit Descriptor(int fd) : fd(fd) { }
        ~Descriptor();
        int fd;
    };
    std::shared_ptr<Descriptor> m_file;
    std::string m_name;
};

// The error for an open that failed with `errnum`, naming the file.
MediaError openError(int errnum, std::string_view name, bool writing);

} // namespace media
