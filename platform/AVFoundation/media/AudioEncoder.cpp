/*
 * Packs mono float samples into fixed-size AAC frames and hands the resulting packets to the
 * muxer. append places each chunk on a sample timeline held by m_nextSample and m_pending,
 * encodeBufferedFrames cuts frames from its front, and drain moves finished packets on. flush
 * comes last, since it pads the remainder and puts the encoder into its end state. The muxer is
 * held by plain pointer and must outlive the encoder.
 */
#include <AVFoundation/media/AudioEncoder.h>

#include <algorithm>
#include <cmath>

namespace media {

MediaResult<std::unique_ptr<AudioEncoder>> AudioEncoder::create(MovieMuxer& muxer, int sampleRate)
{
    if (sampleRate != 44100 && sampleRate != 48000)
        return MediaError { MediaErrorCode::InvalidArgument, "audio must be 44100 or 48000 Hz" };
    const AVCodec* codec = avcodec_find_encoder_by_name("aac");
    if (!codec)
        return MediaError { MediaErrorCode::Codec, "no AAC encoder in this FFmpeg build" };

    std::unique_ptr<AudioEncoder> encoder(new AudioEncoder);
    encoder->m_muxer = &muxer;
    encoder->m_context.reset(avcodec_alloc_context3(codec));
    AVCodecContext* c = encoder->m_context.get();
    c->sample_fmt = AV_SAMPLE_FMT_FLTP;
    c->sample_rate = sampleRate;
    av_channel_layout_default(&c->ch_layout, 1);
    c->bit_rate = 96000;
    // One tick per sample, so a frame's pts is simply its first sample's position.
    c->time_base = { 1, sampleRate };
    // Has to be set before avcodec_open2, when the encoder prepares its headers.
    if (muxer.needsGlobalHeader())
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int ret = avcodec_open2(c, codec, nullptr);
    if (ret < 0)
        return ffmpegError(MediaErrorCode::Codec, "opening the audio encoder", ret);

    auto stream = muxer.addStream(*c);
    if (!stream)
        return stream.error();
    encoder->m_stream = stream.value();
    encoder->m_packet = makePacket();
    encoder->m_frame = makeFrame();
    encoder->m_frame->format = c->sample_fmt;
    encoder->m_frame->sample_rate = sampleRate;
    encoder->m_frame->nb_samples = c->frame_size;
    av_channel_layout_copy(&encoder->m_frame->ch_layout, &c->ch_layout);
    ret = av_frame_get_buffer(encoder->m_frame.get(), 0);
    if (ret < 0)
        return ffmpegError(MediaErrorCode::Codec, "audio frame buffer", ret);
    return encoder;
}

MediaStatus AudioEncoder::append(const float* samples, std::size_t count, double startSeconds)
{
    if (!std::isfinite(startSeconds) || startSeconds < 0)
        return MediaError { MediaErrorCode::InvalidArgument, "audio time must be finite and not negative" };
    const std::int64_t start = std::llround(startSeconds * sampleRate());
    if (m_nextSample < 0)
        m_nextSample = start;
    // Position just after everything received so far. With m_nextSample 1024 and 100 samples
    // pending it is 1124: a chunk starting at 1200 gets 76 zeros before it, one starting at 1100
    // loses its first 24 samples, and one that lies wholly in the past adds nothing.
    const std::int64_t expected = m_nextSample + static_cast<std::int64_t>(m_pending.size());
    std::size_t skip = 0;
    if (start > expected)
        m_pending.insert(m_pending.end(), static_cast<std::size_t>(start - expected), 0.0f);
    else
        skip = static_cast<std::size_t>(std::min<std::int64_t>(expected - start, static_cast<std::int64_t>(count)));
    m_pending.insert(m_pending.end(), samples + skip, samples + count);
    return encodeBufferedFrames(false);
}

MediaStatus AudioEncoder::flush()
{
    if (auto status = encodeBufferedFrames(true); !status)
        return status;
    // A null frame starts draining; EOF here means that had already happened, so a repeated flush
    // succeeds.
    const int ret = avcodec_send_frame(m_context.get(), nullptr);
    if (ret < 0 && ret != AVERROR_EOF)
        return ffmpegError(MediaErrorCode::Codec, "flushing the audio encoder", ret);
    return drain();
}

// With 1024-sample frames and 2500 pending, two frames go out and 452 samples wait; with
// includePartial they form a third frame ended by 572 zeros.
MediaStatus AudioEncoder::encodeBufferedFrames(bool includePartial)
{
    const std::size_t frameSize = static_cast<std::size_t>(m_context->frame_size);
    std::size_t used = 0;
    while (m_pending.size() - used >= frameSize || (includePartial && m_pending.size() > used)) {
        const std::size_t n = std::min(frameSize, m_pending.size() - used);
        // The encoder may still hold a reference to the last frame's buffer; writing into it
        // without this could alter audio already sent.
        int ret = av_frame_make_writable(m_frame.get());
        if (ret < 0)
            return ffmpegError(MediaErrorCode::Codec, "audio frame buffer", ret);
        auto* out = reinterpret_cast<float*>(m_frame->data[0]);
        std::copy_n(m_pending.data() + used, n, out);
        std::fill(out + n, out + frameSize, 0.0f);
        m_frame->pts = m_nextSample;
        ret = avcodec_send_frame(m_context.get(), m_frame.get());
        if (ret < 0)
            return ffmpegError(MediaErrorCode::Codec, "encoding audio", ret);
        used += n;
        m_nextSample += static_cast<std::int64_t>(n);
        if (auto status = drain(); !status)
            return status;
    }
    m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(used));
    return {};
}

// Runs after each sent frame, since an encoder with unread output may refuse the next one.
MediaStatus AudioEncoder::drain()
{
    for (;;) {
        const int ret = avcodec_receive_packet(m_context.get(), m_packet.get());
        if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF)
            return {};
        if (ret < 0)
            return ffmpegError(MediaErrorCode::Codec, "encoding audio", ret);
        if (auto written = m_muxer->write(*m_packet, m_stream, m_context->time_base); !written)
            return written;
    }
}

} // namespace media
