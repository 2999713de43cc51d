#pragma once
// AVAsset / AVURLAsset and AVAssetTrack: what a movie file holds.
//
// An asset reads its file once, on first use of its tracks or duration (synchronously, as the
// device's synchronous properties do), through the movie engine with its limits. A file that is
// missing, empty, truncated or not a movie - or a URL that is not a file of this device (a path
// that leaves the device root) - opens as an asset without tracks and duration zero; its
// readable() is false, and openError() says why, naming the file's device path (a movie that
// claims to last longer than an hour is one of these). The file is opened confined beneath the
// device root, regular files only. Times use timescale 600.
//
// A video track's naturalSize is the stored picture; preferredTransform is the file's display
// matrix (how to turn the stored picture to show it; the identity when there is none), with its
// translation in pixels. Immutable once read; any thread.
#include <AVFoundation/AVMediaFormat.h>
#include <AVFoundation/media/MovieFile.h>
#include <AVFoundation/media/MovieInfo.h>
#include <CoreGraphics/CGAffineTransform.h>
#include <CoreGraphics/CGGeometry.h>
#include <CoreMedia/CMTimeRange.h>
#include <Foundation/NSURL.h>

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class AVAsset;

class AVAssetTrack : public NSObject {
public:
    OBJC_CLASS(AVAssetTrack, NSObject)

    AVAssetTrack() = default;
    AVAssetTrack(Weak<AVAsset> asset, int trackID, std::string mediaType, CGSize naturalSize, CGAffineTransform transform,
        CMTimeRange timeRange, float frameRate);

    // The asset holds its tracks; a track sees its asset weakly.
    Ref<AVAsset> asset() const { return m_asset.lock(); }
    int trackID() const { return m_trackID; }
    const std::string& mediaType() const { return m_mediaType; }
    CGSize naturalSize() const { return m_naturalSize; }
    CGAffineTransform preferredTransform() const { return m_transform; }
    CMTimeRange timeRange() const { return m_timeRange; }
    float nominalFrameRate() const { return m_frameRate; }

private:
    Weak<AVAsset> m_asset;
    int m_trackID = 0;
    std::string m_mediaType;
    CGSize m_naturalSize {};
    CGAffineTransform m_transform {};
    CMTimeRange m_timeRange = kCMTimeRangeZero;
    float m_frameRate = 0;
};

class AVAsset : public NSObject {
public:
    OBJC_CLASS(AVAsset, NSObject)

    static Ref<AVAsset> assetWithURL(const Ref<NSURL>& url);

    CMTime duration();
    std::vector<Ref<AVAssetTrack>> tracks();
    std::vector<Ref<AVAssetTrack>> tracksWithMediaType(std::string_view mediaType);
    // True when the file opened as a movie with at least one track.
    bool isPlayable();
    bool isReadable() { return isPlayable(); }

    // The device path of the file behind the asset; nothing when it is not a file URL.
    virtual std::optional<std::string> devicePath() const { return std::nullopt; }
    // The file, opened afresh for the engine (each reader keeps its own).
    MediaResult<media::MovieFile> openFile() const;
    // The engine's description of the file (no tracks when unreadable).
    const MovieInfo& movieInfo();
    // Why the file did not open as a movie; nothing when it did.
    std::optional<MediaError> openError();

    AVAsset() = default;

private:
    void load();

    std::mutex m_lock;
    bool m_loaded = false;
    MovieInfo m_info;
    std::optional<MediaError> m_openError;
    std::vector<Ref<AVAssetTrack>> m_tracks;
};

class AVURLAsset : public AVAsset {
public:
    OBJC_CLASS(AVURLAsset, AVAsset)

    // Options are accepted for the device's spelling; none changes anything here.
    static Ref<AVURLAsset> URLAssetWithURL(const Ref<NSURL>& url, const std::map<std::string, std::string>& options = {});

    const Ref<NSURL>& URL() const { return m_url; }
    std::optional<std::string> devicePath() const override;

    AVURLAsset() = default;
    explicit AVURLAsset(Ref<NSURL> url)
        : m_url(std::move(url))
    {
    }

private:
    Ref<NSURL> m_url;
};

// The engine's transform as the device's affine transform, and back.
CGAffineTransform affineTransformFromMedia(const MediaTransform& transform);
MediaTransform mediaTransformFromAffine(const CGAffineTransform& transform);
