#pragma once
// Writes one movie file: an H.264 video track and, optionally, one mono AAC audio track, in a
// QuickTime (.mov) or MPEG-4 container. This is the engine under the movie-file output of a
// capture session.
//
// Video frames are CGImages of the writer's size (others are scaled to it) with presentation
// times in seconds, strictly increasing. Audio is mono PCM (float in [-1, 1], or signed 16-bit)
// at the track's sample rate, in chunks stamped with the time of their first sample.
// The connection's orientation and mirroring are not applied to the pixels: they become the
// track's display matrix, which MovieReader reports back as the preferred transform.
//
// Every failure is a result; after the first failure the writer refuses further work and the
// partial file stays on disk (the caller keeps or deletes it). A writer that is destroyed without
// finish() leaves an unfinished, unreadable file. One thread at a time (the capture queue).
#include <AVFoundation/media/MediaResult.h>
#include <AVFoundation/media/MediaTransform.h>
#include <AVFoundation/media/MovieFormat.h>
#include <CoreGraphics/CGImage.h>

#include <cstdint>
#include <memory>
#include <string>

struct MovieWriterSettings {
    int width = 0;            // pixels, positive and even
    int height = 0;
    double frameRate = 30;    // frames per second the times are expected to follow
    VideoOrientation orientation;
    bool hasAudio = true;
    int audioSampleRate = 44100; // 44100 or 48000
    ContainerFormat container = ContainerFormat::ByExtension;
    VideoEncoderSettings encoder;
};

struct AVFrame;

namespace media {
class MovieFile;
class MovieMuxer;
class VideoEncoder;
class AudioEncoder;
class PictureConverter;
}

class MovieWriter {
public:
    // Writes through `file`'s descriptor.
    static MediaResult<std::unique_ptr<MovieWriter>> open(const media::MovieFile& file, const MovieWriterSettings& settings);
    // A new host file (tools, tests).
    static MediaResult<std::unique_ptr<MovieWriter>> open(const std::string& hostPath, const MovieWriterSettings& settings);
    ~MovieWriter();
    MovieWriter(const MovieWriter&) = delete;
    MovieWriter& operator=(const MovieWriter&) = delete;

    const MovieWriterSettings& settings() const { return m_settings; }
    // The video encoder in use ("libx264", or a fallback's name).
    std::string videoEncoderName() const;

    MediaStatus appendVideoFrame(const CGImage& frame, double seconds);
    MediaStatus appendAudio(const float* samples, std::size_t count, double seconds);
    MediaStatus appendAudio(const std::int16_t* samples, std::size_t count, double seconds);
    // Flushes both encoders, writes the index and closes the file. A second call returns the
    // first call's outcome.
    MediaStatus finish();

    // Fault injection: from now on every write to the file fails as on a full disk.
    void injectWriteFailure();

private:
    MovieWriter() = default;
    MediaStatus fail(MediaError error);
    MediaStatus ready();
    // Brings the encoder's frame buffer to `frame`'s picture.
    MediaStatus convert(const CGImage& frame, AVFrame& buffer);

    MovieWriterSettings m_settings;
    std::unique_ptr<media::MovieMuxer> m_muxer;
    std::unique_ptr<media::VideoEncoder> m_video;
    std::unique_ptr<media::AudioEncoder> m_audio;
    std::unique_ptr<media::PictureConverter> m_converter;
    // The pixels last converted into the encoder's frame buffer, which keeps them between
    // frames: the next frame converts only the rows that differ (a camera's picture changes
    // little from frame to frame).
    CGImage::Bytes m_lastPixels;
    std::size_t m_lastBytesPerRow = 0;
    std::int64_t m_lastPts = INT64_MIN;
    bool m_finished = false;
    std::unique_ptr<MediaError> m_error;
};
