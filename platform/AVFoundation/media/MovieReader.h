#pragma once
// Reads a movie file: what it holds (MovieInfo), video frames as CGImages, and the audio track's
// packets undecoded. The engine under AVAsset, AVAssetImageGenerator and AVPlayer.
//
// Frame times are presentation times in seconds on the track's timeline. Frames come out as
// opaque RGBA at the natural size, as stored; FrameOrientation::Shown turns them by the track's
// preferred transform (appliesPreferredTrackTransform).
//
// One thread at a time; a reader holds its file open until destroyed.
#include <AVFoundation/media/MediaResult.h>
#include <AVFoundation/media/MovieInfo.h>
#include <CoreGraphics/CGImage.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace media {
class MovieFile;
class MovieSource;
class PictureConverter;
}

enum class FrameOrientation {
    Stored, // the natural size, as the encoder got it
    Shown,  // turned by the preferred transform
};

// How far from the requested time a frame may lie and still be taken as is. Both zero: the frame
// on screen at that time (the last one starting at or before it). Infinite before: the nearest
// keyframe at or before the time is good enough (fast).
struct FrameTolerance {
    double before = 0;
    double after = 0;
    static FrameTolerance exact() { return {}; }
    static FrameTolerance any()
    {
        return { std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity() };
    }
};

struct DecodedFrame {
    CGImageRef image;
    double time = 0; // seconds
};

// A track's sound as interleaved float PCM (−1 ... 1); `startTime` is the time of the first
// sample on the movie's timeline, seconds.
struct DecodedAudio {
    int sampleRate = 0;
    int channels = 0;
    double startTime = 0;
    std::vector<float> samples;

    std::size_t frameCount() const { return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0; }
};

// An undecoded packet of a track, copied out of the file.
struct EncodedPacket {
    std::vector<std::uint8_t> data;
    double time = 0;     // presentation time, seconds
    double duration = 0; // seconds
};

class MovieReader {
public:
    // Errors: CannotOpen (missing or unreadable file, not a regular file), NotAMovie (empty,
    // truncated, garbage), TooLong (claims more than the limits allow), Timeout.
    static MediaResult<std::unique_ptr<MovieReader>> open(const media::MovieFile& file, const ReadLimits& limits = {});
    // A host file outside the device (tools, tests).
    static MediaResult<std::unique_ptr<MovieReader>> open(const std::string& hostPath, const ReadLimits& limits = {});
    ~MovieReader();
    MovieReader(const MovieReader&) = delete;
    MovieReader& operator=(const MovieReader&) = delete;

    const MovieInfo& info() const;

    // The frame for `seconds` per `tolerance` (a time before the first frame gives the first
    // frame). Leaves sequential reading just after that frame.
    MediaResult<DecodedFrame> frameAt(double seconds, FrameTolerance tolerance = FrameTolerance::exact(),
        FrameOrientation orientation = FrameOrientation::Stored);
    // Sequential decoding for playback: the next frame in presentation order; EndOfStream after
    // the last one.
    MediaResult<DecodedFrame> nextFrame(FrameOrientation orientation = FrameOrientation::Stored);
    // The next nextFrame() is the frame on screen at `seconds` (the first frame for 0).
    MediaStatus seek(double seconds);

    // Every packet of the first audio track, in file order (empty without one). Rewinds the
    // reader: the next nextFrame() starts from the beginning.
    MediaResult<std::vector<EncodedPacket>> audioPackets();
    // The first audio track decoded (no channels and no samples without one). Rewinds the reader
    // as audioPackets() does. Errors: those of audioPackets(), Codec.
    MediaResult<DecodedAudio> decodedAudio();

private:
    MovieReader();
    MediaResult<DecodedFrame> convert(void* frame, FrameOrientation orientation);

    std::unique_ptr<media::MovieSource> m_source;
    std::unique_ptr<media::PictureConverter> m_converter;
    double m_skipBefore = -std::numeric_limits<double>::infinity();
};

// The movie's tracks and duration; a file that cannot be opened reads as no tracks.
MovieInfo readMovieInfo(const media::MovieFile& file, const ReadLimits& limits = {});
MovieInfo readMovieInfo(const std::string& hostPath, const ReadLimits& limits = {});
