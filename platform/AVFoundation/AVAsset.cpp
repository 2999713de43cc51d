/*
 * Describes a movie file through AVAsset and its tracks. The public getters first call load, which
 * opens the file through the virtual devicePath, lets MovieReader parse it and builds the track
 * list, all once and under m_lock. A failure leaves the movie info empty and is kept for
 * openError, so the getters then report no tracks and no duration.
 */
#include <AVFoundation/AVAsset.h>

#include <AVFoundation/media/MovieReader.h>

namespace {
// Units per second for the times made here: 1.5 seconds becomes 900/600.
constexpr CMTimeScale assetTimescale = 600;
}

CGAffineTransform affineTransformFromMedia(const MediaTransform& t)
{
    return CGAffineTransform { t.a, t.b, t.c, t.d, t.tx, t.ty };
}

MediaTransform mediaTransformFromAffine(const CGAffineTransform& t)
{
    return MediaTransform { t.a, t.b, t.c, t.d, t.tx, t.ty };
}

AVAssetTrack::AVAssetTrack(Weak<AVAsset> asset, int trackID, std::string mediaType, CGSize naturalSize, CGAffineTransform transform,
    CMTimeRange timeRange, float frameRate)
    : m_asset(std::move(asset))
    , m_trackID(trackID)
    , m_mediaType(std::move(mediaType))
    , m_naturalSize(naturalSize)
    , m_transform(transform)
    , m_timeRange(timeRange)
    , m_frameRate(frameRate)
{
}

Ref<AVAsset> AVAsset::assetWithURL(const Ref<NSURL>& url)
{
    return AVURLAsset::URLAssetWithURL(url);
}

void AVAsset::load()
{
    // The lock is not recursive, so nothing called from here may use a getter that loads, such as
    // tracks() or duration(). openFile and devicePath take no lock.
    std::lock_guard guard(m_lock);
    if (m_loaded)
        return;
    // Set before the file is opened, so a failure is remembered as well and later calls do not try
    // again.
    m_loaded = true;
    if (auto file = openFile(); !file) {
        m_openError = file.error();
    } else if (auto reader = MovieReader::open(file.value()); !reader) {
        m_openError = reader.error();
    } else {
        m_info = reader.value()->info();
    }
    // Tracks hold the asset weakly because the asset owns them; a strong reference would form a
    // cycle and neither would be freed.
    Weak<AVAsset> self = std::static_pointer_cast<AVAsset>(weak_from_this().lock());
    // Numbers are given in list order, video before audio: one video and two audio tracks become
    // 1, 2 and 3.
    int id = 1;
    for (const auto& video : m_info.videoTracks) {
        const CMTimeRange range = CMTimeRangeMake(kCMTimeZero, CMTimeMakeWithSeconds(video.duration, assetTimescale));
        m_tracks.push_back(make<AVAssetTrack>(self, id++, AVMediaTypeVideo, CGSize { double(video.width), double(video.height) },
            affineTransformFromMedia(video.preferredTransform), range, static_cast<float>(video.frameRate)));
    }
    for (const auto& audio : m_info.audioTracks) {
        const CMTimeRange range = CMTimeRangeMake(kCMTimeZero, CMTimeMakeWithSeconds(audio.duration, assetTimescale));
        m_tracks.push_back(make<AVAssetTrack>(self, id++, AVMediaTypeAudio, CGSize {}, CGAffineTransformIdentity, range, 0.0f));
    }
}

MediaResult<media::MovieFile> AVAsset::openFile() const
{
    const auto path = devicePath();
    if (!path)
        return MediaError { MediaErrorCode::CannotOpen, "the asset is not a file of this device" };
    return media::MovieFile::readDevice(*path);
}

std::optional<MediaError> AVAsset::openError()
{
    load();
    return m_openError;
}

// The reference is used after the lock is released, which works because load changes m_info only
// on its first pass.
const MovieInfo& AVAsset::movieInfo()
{
    load();
    return m_info;
}

CMTime AVAsset::duration()
{
    load();
    return CMTimeMakeWithSeconds(m_info.duration, assetTimescale);
}

std::vector<Ref<AVAssetTrack>> AVAsset::tracks()
{
    load();
    return m_tracks;
}

std::vector<Ref<AVAssetTrack>> AVAsset::tracksWithMediaType(std::string_view mediaType)
{
    std::vector<Ref<AVAssetTrack>> result;
    for (const auto& track : tracks())
        if (track->mediaType() == mediaType)
            result.push_back(track);
    return result;
}

bool AVAsset::isPlayable()
{
    load();
    return m_info.hasTracks();
}

Ref<AVURLAsset> AVURLAsset::URLAssetWithURL(const Ref<NSURL>& url, const std::map<std::string, std::string>&)
{
    return make<AVURLAsset>(url);
}

std::optional<std::string> AVURLAsset::devicePath() const
{
    if (!m_url || !m_url->isFileURL())
        return std::nullopt;
    return m_url->path();
}
