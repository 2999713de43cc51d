#pragma once
// Internal: AAC (FFmpeg's native "aac" encoder) for one mono stream of a MovieMuxer.
//
// Samples arrive in chunks with the time of their first sample (seconds). The stream is kept
// continuous: a chunk that starts later than the previous one ended is preceded by silence, a
// chunk that overlaps it loses its overlapping head. One thread at a time.
#include <AVFoundation/media/FFmpeg.h>
#include <AVFoundation/media/MovieMuxer.h>

#include <vector>

namespace media {

class AudioEncoder {
public:
    static MediaResult<std::unique_ptr<AudioEncoder>> create(MovieMuxer& muxer, int sampleRate);

    int sampleRate() const { return m_context->sample_rate; }
    MediaStatus append(const float* samples, std::size_t count, double startSeconds);
    // Encodes what is buffered (the last frame padded with silence) and drains the encoder.
    MediaStatus flush();

private:
    AudioEncoder() = default;
    MediaStatus encodeBufferedFrames(bool includePartial);
    MediaStatus drain();

    MovieMuxer* m_muxer = nullptr;
    CodecContextPtr m_context;
    AVStream* m_stream = nullptr;
    FramePtr m_frame;
    PacketPtr m_packet;
    std::vector<float> m_pending;  // samples not yet in a frame
    std::int64_t m_nextSample = -1; // stream position of the first pending sample; -1 before any
};

} // namespace media
