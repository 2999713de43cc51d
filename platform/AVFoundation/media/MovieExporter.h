#pragma once
// Re-encodes a movie with pictures laid over every frame: the engine under AVAssetExportSession
// with a video composition. For each output frame (one every `frameDuration` seconds across the
// exported range) the source frame on screen at that time is
//   1. turned by `sourceTransform` (the layer instruction's transform; quarter turns and flips)
//      and stretched to the render size,
//   2. covered by `overlay`, stretched to the render size, when there is one,
//   3. handed to `compositor`, when there is one, whose image (render size) is encoded;
// then encoded as H.264. The first audio track is copied unchanged (its packets remuxed, not
// re-encoded), shifted with the range, when the output container can hold it as it is;
// otherwise it is decoded and encoded again as mono AAC over the same span.
//
// The work runs in two stages on two threads: decoding and compositing on the thread that calls
// run() (so the compositor runs there), encoding and writing on a worker thread, with libx264's own
// threads under it. A frame that needs nothing but the still overlay never leaves YUV.
//
// run() blocks until the export ends; cancel() and progress() may be called from any thread.
// On failure or cancellation a partial output file may remain; the caller decides its fate.
#include <AVFoundation/media/MediaResult.h>
#include <AVFoundation/media/MediaTransform.h>
#include <AVFoundation/media/MovieFile.h>
#include <AVFoundation/media/MovieFormat.h>
#include <AVFoundation/media/MovieInfo.h>
#include <CoreGraphics/CGImage.h>

#include <atomic>
#include <functional>
#include <optional>
#include <string>

struct MediaTimeRange {
    double start = 0;    // seconds
    double duration = 0; // seconds
    double end() const { return start + duration; }
};

struct MovieExportSettings {
    std::string outputPath;                 // a host file, when `output` is not given
    std::optional<media::MovieFile> output; // the file written, already open
    ContainerFormat container = ContainerFormat::ByExtension;
    int renderWidth = 0;  // pixels, even; 0 x 0: the source's size as shown (after sourceTransform)
    int renderHeight = 0;
    double frameDuration = 1.0 / 30.0; // seconds between output frames
    MediaTransform sourceTransform;    // identity: the source picture as stored
    std::optional<MediaTimeRange> timeRange; // absent: the whole video track
    CGImageRef overlay;                // optional still overlay
    // Optional: receives the frame after steps 1-2 and its output time (seconds from the range
    // start); returns the picture to encode (null keeps the frame as it is).
    std::function<CGImageRef(const CGImageRef& frame, double time)> compositor;
    bool copyAudio = true;
    VideoEncoderSettings encoder;
    // Decoding already runs on its own stage, so by default the decoder does not add frame
    // threads of its own (0: the decoder chooses).
    int decoderThreads = 1;
    ReadLimits limits;
};

class MovieExporter {
public:
    MovieExporter(media::MovieFile source, MovieExportSettings settings);
    MovieExporter(std::string sourceHostPath, MovieExportSettings settings);

    // The source's time range [0, duration of the movie): what instructions must cover.
    static MediaResult<MediaTimeRange> sourceTimeRange(const std::string& sourcePath, const ReadLimits& limits = {});

    MediaStatus run();
    void cancel() { m_cancelled = true; }
    bool isCancelled() const { return m_cancelled; }
    // Share of the output frames encoded so far, 0 ... 1.
    double progress() const { return m_progress; }

private:
    std::string m_sourcePath;
    std::optional<media::MovieFile> m_source;
    MovieExportSettings m_settings;
    std::atomic<bool> m_cancelled { false };
    std::atomic<double> m_progress { 0 };
};
