#pragma once
// Internal: an H.264 encoder feeding one stream of a MovieMuxer. libx264 when the FFmpeg build
// has it (preset and crf from the settings), otherwise another H.264 encoder, otherwise MPEG-4
// part 2; encoderName() says which one is in use.
//
// Frames are yuv420p at the encoder's size with pts in timeBase(); frameBuffer() hands out a
// reusable frame to draw into. One thread at a time.
#include <AVFoundation/media/FFmpeg.h>
#include <AVFoundation/media/MovieFormat.h>
#include <AVFoundation/media/MovieMuxer.h>
#include <AVFoundation/media/MediaTransform.h>

namespace media {

class VideoEncoder {
public:
    // `timeBase` is the unit of every pts given to encode(); `frameRate` only guides rate control.
    static MediaResult<std::unique_ptr<VideoEncoder>> create(MovieMuxer& muxer, int width, int height,
        AVRational timeBase, AVRational frameRate, const VideoEncoderSettings& settings);

    AVStream* stream() const { return m_stream; }
    AVRational timeBase() const { return m_context->time_base; }
    const char* encoderName() const { return m_context->codec->name; }

    // Stores the track's display transform (the header's matrix). Before the muxer starts.
    MediaStatus setDisplayTransform(const MediaTransform& transform);

    // A writable yuv420p frame of the encoder's size (the same buffer is reused once the encoder
    // no longer references it).
    MediaResult<AVFrame*> frameBuffer();
    // Encodes `frame` (any yuv420p frame of the right size) at `pts` and writes what comes out.
    MediaStatus encode(AVFrame& frame, std::int64_t pts);
    // Drains the encoder into the muxer.
    MediaStatus flush();

private:
    VideoEncoder() = default;
    MediaStatus drain();

    MovieMuxer* m_muxer = nullptr;
    CodecContextPtr m_context;
    AVStream* m_stream = nullptr;
    FramePtr m_frame;
    PacketPtr m_packet;
    std::int64_t m_frameTicks = 1; // one nominal frame in the time base
};

} // namespace media
