#pragma once
// What a movie file holds, as AVAsset and AVAssetTrack report it. Times in seconds. A file that
// is empty, truncated or not a movie has no tracks and duration 0.
#include <AVFoundation/media/MediaTransform.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct VideoTrackInfo {
    int width = 0;  // natural size: the stored picture, before the preferred transform
    int height = 0;
    double frameRate = 0;                  // nominal frames per second; 0 when unknown
    std::optional<std::int64_t> frameCount; // when the container records it
    double duration = 0;
    MediaTransform preferredTransform;     // identity when the file has no display matrix
    std::string codec;                     // FFmpeg's codec name, e.g. "h264"
};

struct AudioTrackInfo {
    int sampleRate = 0;
    int channels = 0;
    double duration = 0;
    std::string codec; // e.g. "aac"
};

struct MovieInfo {
    double duration = 0; // the longest track
    std::vector<VideoTrackInfo> videoTracks;
    std::vector<AudioTrackInfo> audioTracks;

    bool hasTracks() const { return !videoTracks.empty() || !audioTracks.empty(); }
};

// Bounds on the work of opening an untrusted file.
struct ReadLimits {
    std::int64_t probeSize = 5'000'000;        // bytes read to recognise the streams
    double analyzeDuration = 5.0;              // seconds of media looked at to find the streams' parameters
    std::int64_t maxPixels = 8192LL * 8192;    // a larger picture is refused by the decoder
    double deadlineSeconds = 20.0;             // real time per blocking read (open, seek, decode); then Timeout
    // A movie claiming to be longer is refused when opened (TooLong). An hour is thirty times the
    // camera's longest recording (two minutes) and far beyond anything the editor exports, yet
    // keeps a forged header from having a player or exporter plan days of frames.
    double maxDurationSeconds = 3600.0;
    std::int64_t maxFrameCount = 3600LL * 240; // an hour at the highest rate a camera records
};
