/*
 * Decides whether an open file is a usable image or movie and reports its kind, format, displayed
 * size and duration. The header probe runs first and picks the path. Its MediaInfo is then passed
 * by value to the image or movie check, which overwrites the fields it measures more closely and
 * keeps the rest. A failure at either stage comes back as notMedia with a reason.
 */
#include <Photos/store/MediaInspector.h>

#include <ImageIO/ImageDecoder.h>

#include <AVFoundation/media/MovieFile.h>
#include <AVFoundation/media/MovieReader.h>

#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace photos {

namespace {

// Past this an image is not read at all (a 100-megapixel JPEG is far smaller).
constexpr std::uint64_t maxImageBytes = 256ull << 20;

// The size is taken once from fstat and the buffer is filled to exactly that. pread may return
// fewer bytes than asked, so the loop resumes at `done`; a return of 0 before the end means the
// file has shrunk, and counts as failure.
bool readWhole(int fd, std::vector<std::uint8_t>& bytes)
{
    struct stat st;
    if (::fstat(fd, &st) != 0 || std::uint64_t(st.st_size) > maxImageBytes)
        return false;
    bytes.resize(std::size_t(st.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pread(fd, bytes.data() + done, bytes.size() - done, off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += std::size_t(n);
    }
    return true;
}

StoreResult<MediaInfo> inspectImage(int fd, MediaInfo info)
{
    std::vector<std::uint8_t> bytes;
    if (!readWhole(fd, bytes))
        return StoreError { StoreErrorCode::notMedia, "not a readable image (the file cannot be read)" };
    imageio::DecodeOptions options;
    options.orientationTag = imageio::OrientationTag::read;
    auto decoded = imageio::decodeImage(bytes, options);
    if (!decoded)
        return StoreError { StoreErrorCode::notMedia, "not a readable image (" + decoded.error().message + ")" };
    long width = long(decoded.value().image->width());
    long height = long(decoded.value().image->height());
    // Orientations from LeftMirrored on (5 to 8 in EXIF) include a quarter turn, so an image
    // decoded as 4032 x 3024 is recorded as 3024 x 4032.
    if (std::uint32_t(decoded.value().orientation) >= std::uint32_t(CGImagePropertyOrientation::LeftMirrored))
        std::swap(width, height);
    info.pixelWidth = width;
    info.pixelHeight = height;
    return info;
}

StoreResult<MediaInfo> inspectMovie(int fd, const std::string& name, MediaInfo info)
{
    // The engine holds a descriptor of its own to the same open file.
    const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0)
        return StoreError { StoreErrorCode::notMedia, "not a playable movie (the file cannot be read)" };
    auto reader = MovieReader::open(media::MovieFile::adopt(own, name));
    if (!reader)
        return StoreError { StoreErrorCode::notMedia, "not a playable movie (" + reader.error().message + ")" };
    if (!reader.value()->info().hasTracks())
        return StoreError { StoreErrorCode::notMedia, "not a playable movie" };
    const MovieInfo& movie = reader.value()->info();
    info.duration = movie.duration;
    info.pixelWidth = 0;
    info.pixelHeight = 0;
    if (!movie.videoTracks.empty()) {
        const VideoTrackInfo& track = movie.videoTracks.front();
        // The size shown: the natural size carried through the preferred transform.
        const MediaTransform& t = track.preferredTransform;
        // For a quarter turn with a = 0, b = 1, c = -1, d = 0, a 1920 x 1080 track gives |-1080| =
        // 1080 wide and 1920 high. fabs drops the sign that a turn or mirror leaves.
        info.pixelWidth = std::lround(std::fabs(t.a * track.width + t.c * track.height));
        info.pixelHeight = std::lround(std::fabs(t.b * track.width + t.d * track.height));
    }
    return info;
}

} // namespace

StoreResult<MediaInfo> inspectMedia(int fd, const std::string& name)
{
    const auto probed = probeMediaDescriptor(fd);
    if (!probed)
        return StoreError { StoreErrorCode::notMedia, "not an image or a movie" };
    return probed->kind == MediaKind::image ? inspectImage(fd, *probed) : inspectMovie(fd, name, *probed);
}

} // namespace photos
