#include <Photos/store/MediaInspector.h>

#include <ImageIO/ImageDecoder.h>

#include <AVFoundation/media/MovieReader.h>

#include <cmath>

namespace photos {

namespace {

StoreResult<MediaInfo> inspectImage(const std::filesystem::path& file, MediaInfo info)
{
    imageio::DecodeOptions options;
    options.orientationTag = imageio::OrientationTag::read;
    auto decoded = imageio::decodeImageFile(file, options);
    if (!decoded)
        return StoreError { StoreErrorCode::notMedia, "not a readable image (" + decoded.error().message + ")" };
    long width = long(decoded.value().image->width());
    long height = long(decoded.value().image->height());
    if (std::uint32_t(decoded.value().orientation) >= std::uint32_t(CGImagePropertyOrientation::LeftMirrored))
        std::swap(width, height);
    info.pixelWidth = width;
    info.pixelHeight = height;
    return info;
}

StoreResult<MediaInfo> inspectMovie(const std::filesystem::path& file, MediaInfo info)
{
    auto reader = MovieReader::open(file.string());
    if (!reader || !reader.value()->info().hasTracks())
        return StoreError { StoreErrorCode::notMedia, "not a playable movie" };
    const MovieInfo& movie = reader.value()->info();
    info.duration = movie.duration;
    info.pixelWidth = 0;
    info.pixelHeight = 0;
    if (!movie.videoTracks.empty()) {
        const VideoTrackInfo& track = movie.videoTracks.front();
        // The size shown: the natural size carried through the preferred transform.
        const MediaTransform& t = track.preferredTransform;
        info.pixelWidth = std::lround(std::fabs(t.a * track.width + t.c * track.height));
        info.pixelHeight = std::lround(std::fabs(t.b * track.width + t.d * track.height));
    }
    return info;
}

} // namespace

StoreResult<MediaInfo> inspectMedia(const std::filesystem::path& file)
{
    const auto probed = probeMediaFile(file);
    if (!probed)
        return StoreError { StoreErrorCode::notMedia, "not an image or a movie" };
    return probed->kind == MediaKind::image ? inspectImage(file, *probed) : inspectMovie(file, *probed);
}

} // namespace photos
