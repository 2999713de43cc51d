/*
 * Turns the encoded packets of one audio stream into a single interleaved float buffer.
 * decodeAudio opens the decoder, then alternates between sending a packet and emptying the decoder
 * through the receive lambda, which appends converted samples to the output; a final null packet
 * releases frames still held back. A packet the decoder refuses is passed over, while a sample
 * format that cannot be converted ends the decode with an error.
 */
#include <AVFoundation/media/AudioDecoder.h>

#include <cmath>
#include <cstdint>
#include <optional>

namespace media {

namespace {

// Planar formats keep one plane per channel, so the index alone finds the sample; packed ones
// interleave in plane 0, where index 3 of channel 1 in stereo is element 3 * 2 + 1 = 7. Dividing
// 16-bit values by 32768 maps -32768 to -1.0 and 32767 to just under 1.
float sampleAt(const AVFrame& frame, AVSampleFormat format, int channel, int index, int channels)
{
    switch (format) {
    case AV_SAMPLE_FMT_FLTP:
        return reinterpret_cast<const float*>(frame.extended_data[channel])[index];
    case AV_SAMPLE_FMT_FLT:
        return reinterpret_cast<const float*>(frame.extended_data[0])[index * channels + channel];
    case AV_SAMPLE_FMT_S16P:
        return reinterpret_cast<const std::int16_t*>(frame.extended_data[channel])[index] / 32768.0f;
    case AV_SAMPLE_FMT_S16:
        return reinterpret_cast<const std::int16_t*>(frame.extended_data[0])[index * channels + channel] / 32768.0f;
    default:
        return 0;
    }
}

// Must list the same formats as the switch in sampleAt: one accepted here but not handled there
// would decode as silence.
bool converts(AVSampleFormat format)
{
    return format == AV_SAMPLE_FMT_FLTP || format == AV_SAMPLE_FMT_FLT || format == AV_SAMPLE_FMT_S16P
        || format == AV_SAMPLE_FMT_S16;
}

} // namespace

MediaResult<DecodedAudio> decodeAudio(const AVCodecParameters& parameters, const std::vector<EncodedPacket>& packets)
{
    quietFFmpegLogging();
    const AVCodec* codec = avcodec_find_decoder(parameters.codec_id);
    if (!codec)
        return MediaError { MediaErrorCode::Codec, "no decoder for the audio track" };
    CodecContextPtr context(avcodec_alloc_context3(codec));
    if (!context)
        return MediaError { MediaErrorCode::Codec, "cannot allocate an audio decoder" };
    if (int code = avcodec_parameters_to_context(context.get(), &parameters); code < 0)
        return ffmpegError(MediaErrorCode::Codec, "audio decoder parameters", code);
    // Packet times below are in microseconds.
    context->pkt_timebase = AVRational { 1, 1'000'000 };
    if (int code = avcodec_open2(context.get(), codec, nullptr); code < 0)
        return ffmpegError(MediaErrorCode::Codec, "open the audio decoder", code);

    DecodedAudio out;
    out.sampleRate = context->sample_rate;
    out.channels = context->ch_layout.nb_channels;
    if (out.sampleRate <= 0 || out.channels <= 0)
        return MediaError { MediaErrorCode::Codec, "audio track without a rate or channels" };

    FramePtr frame = makeFrame();
    PacketPtr packet = makePacket();
    bool first = true;
    std::optional<MediaError> failure;
    auto receive = [&]() -> bool {
        for (;;) {
            int code = avcodec_receive_frame(context.get(), frame.get());
            if (code == AVERROR(EAGAIN) || code == AVERROR_EOF)
                return true;
            if (code < 0)
                return true; // a damaged frame: skipped
            const auto format = static_cast<AVSampleFormat>(frame->format);
            if (!converts(format)) {
                failure = MediaError { MediaErrorCode::Codec, "unsupported audio sample format" };
                return false;
            }
            // Only the first decoded frame can set the start time: a pts of 500000 gives 0.5 s.
            // Without a pts the default stays.
            if (first) {
                if (frame->pts != AV_NOPTS_VALUE)
                    out.startTime = frame->pts / 1e6;
                first = false;
            }
            // The output keeps the channel count found at opening: a mono frame in a stereo stream
            // fills the second channel with zeros, and surplus channels are dropped.
            const int channels = std::min(out.channels, frame->ch_layout.nb_channels);
            for (int i = 0; i < frame->nb_samples; ++i)
                for (int c = 0; c < out.channels; ++c)
                    out.samples.push_back(c < channels ? sampleAt(*frame, format, c, i, frame->ch_layout.nb_channels) : 0.0f);
            av_frame_unref(frame.get());
        }
    };
    for (const auto& encoded : packets) {
        av_packet_unref(packet.get());
        if (av_new_packet(packet.get(), static_cast<int>(encoded.data.size())) < 0)
            return MediaError { MediaErrorCode::Codec, "cannot allocate an audio packet" };
        std::copy(encoded.data.begin(), encoded.data.end(), packet->data);
        packet->pts = std::llround(encoded.time * 1e6);
        packet->duration = std::llround(encoded.duration * 1e6);
        if (avcodec_send_packet(context.get(), packet.get()) < 0)
            continue; // damaged: skipped
        if (!receive())
            return *failure;
    }
    // A null packet starts draining, which brings out frames the decoder delayed.
    avcodec_send_packet(context.get(), nullptr);
    if (!receive())
        return *failure;
    return out;
}

} // namespace media
