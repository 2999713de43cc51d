/*
 * Compresses yuv420p frames and passes the packets to one stream of a muxer. create() opens the
 * codec before adding the stream, because the stream is set up from the opened context. encode()
 * sends one frame and then drains whatever packets are ready, which may be none while the codec
 * buffers; flush() sends the end marker and drains the rest. The encoder keeps a plain pointer to
 * the muxer, so the muxer must outlive it.
 */
#include <AVFoundation/media/VideoEncoder.h>

#include <algorithm>

namespace media {

namespace {

const AVCodec* findEncoder()
{
    if (const AVCodec* x264 = avcodec_find_encoder_by_name("libx264"))
        return x264;
    if (const AVCodec* h264 = avcodec_find_encoder(AV_CODEC_ID_H264))
        return h264;
    return avcodec_find_encoder(AV_CODEC_ID_MPEG4);
}

} // namespace

MediaResult<std::unique_ptr<VideoEncoder>> VideoEncoder::create(MovieMuxer& muxer, int width, int height,
    AVRational timeBase, AVRational frameRate, const VideoEncoderSettings& settings)
{
    // yuv420p halves both axes for chroma: odd sizes are refused rather than silently cropped.
    if (width <= 0 || height <= 0 || width % 2 || height % 2)
        return MediaError { MediaErrorCode::InvalidArgument, "video size must be positive and even" };
    const AVCodec* codec = findEncoder();
    if (!codec)
        return MediaError { MediaErrorCode::Codec, "no H.264 or MPEG-4 encoder in this FFmpeg build" };

    std::unique_ptr<VideoEncoder> encoder(new VideoEncoder);
    encoder->m_muxer = &muxer;
    encoder->m_context.reset(avcodec_alloc_context3(codec));
    AVCodecContext* c = encoder->m_context.get();
    c->width = width;
    c->height = height;
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->time_base = timeBase;
    c->framerate = frameRate;
    c->sample_aspect_ratio = { 1, 1 };
    c->thread_count = settings.threads;
    if (settings.keyframeInterval > 0)
        c->gop_size = settings.keyframeInterval;
    // Has to be set before avcodec_open2: the codec then puts its parameter sets in the context's
    // extradata, for containers that store them once in a header.
    if (muxer.needsGlobalHeader())
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;

    AVDictionary* options = nullptr;
    if (std::string(codec->name) == "libx264") {
        av_dict_set(&options, "preset", settings.preset.c_str(), 0);
        av_dict_set_int(&options, "crf", settings.crf, 0);
    } else {
        c->bit_rate = static_cast<std::int64_t>(width) * height * 4; // about 8 Mbit/s at 1080p
    }
    int ret = avcodec_open2(c, codec, &options);
    // avcodec_open2 leaves entries it did not use in the dictionary, so it is freed on success and
    // failure alike.
    av_dict_free(&options);
    if (ret < 0)
        return ffmpegError(MediaErrorCode::Codec, "opening the video encoder", ret);

    auto stream = muxer.addStream(*c);
    if (!stream)
        return stream.error();
    encoder->m_stream = stream.value();
    encoder->m_packet = makePacket();
    // Length of one frame in time base ticks: 30 fps with a 1/600 base gives 20. The minimum of 1
    // covers a base so coarse that the division rounds to 0.
    encoder->m_frameTicks = std::max<std::int64_t>(1, av_rescale_q(1, av_inv_q(frameRate), timeBase));
    return encoder;
}

MediaStatus VideoEncoder::setDisplayTransform(const MediaTransform& transform)
{
    if (transform.isIdentity())
        return {};
    auto* side = reinterpret_cast<std::int32_t*>(
        av_stream_new_side_data(m_stream, AV_PKT_DATA_DISPLAYMATRIX, sizeof(DisplayMatrix)));
    if (!side)
        return MediaError { MediaErrorCode::Codec, "cannot store the display matrix" };
    const DisplayMatrix matrix = displayMatrixFromTransform(transform);
    std::copy(matrix.begin(), matrix.end(), side);
    return {};
}

MediaResult<AVFrame*> VideoEncoder::frameBuffer()
{
    if (!m_frame) {
        m_frame = makeFrame();
        m_frame->format = AV_PIX_FMT_YUV420P;
        m_frame->width = m_context->width;
        m_frame->height = m_context->height;
        const int ret = av_frame_get_buffer(m_frame.get(), 0);
        if (ret < 0)
            return ffmpegError(MediaErrorCode::Codec, "frame buffer", ret);
    }
    // The codec may still reference the picture sent last. In that case this gives the frame a
    // fresh buffer, so drawing the next picture cannot change one still waiting to be encoded.
    const int ret = av_frame_make_writable(m_frame.get());
    if (ret < 0)
        return ffmpegError(MediaErrorCode::Codec, "frame buffer", ret);
    return m_frame.get();
}

MediaStatus VideoEncoder::encode(AVFrame& frame, std::int64_t pts)
{
    frame.pts = pts;
    // A frame that came from a decoder can carry its old picture type, which an encoder may take
    // as a request; NONE leaves the choice to the encoder.
    frame.pict_type = AV_PICTURE_TYPE_NONE;
    const int ret = avcodec_send_frame(m_context.get(), &frame);
    if (ret < 0)
        return ffmpegError(MediaErrorCode::Codec, "encoding a video frame", ret);
    return drain();
}

MediaStatus VideoEncoder::flush()
{
    const int ret = avcodec_send_frame(m_context.get(), nullptr);
    // AVERROR_EOF means the end marker was sent before, so a repeated flush() is not an error.
    if (ret < 0 && ret != AVERROR_EOF)
        return ffmpegError(MediaErrorCode::Codec, "flushing the video encoder", ret);
    return drain();
}

MediaStatus VideoEncoder::drain()
{
    for (;;) {
        const int ret = avcodec_receive_packet(m_context.get(), m_packet.get());
        // EAGAIN means the codec wants more input, EOF that it is fully drained; both end the loop
        // normally.
        if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF)
            return {};
        if (ret < 0)
            return ffmpegError(MediaErrorCode::Codec, "encoding video", ret);
        // Without a duration the container ends the track at the last frame's start, and its edit
        // list then hides that frame from every reader.
        if (m_packet->duration <= 0)
            m_packet->duration = m_frameTicks;
        if (auto written = m_muxer->write(*m_packet, m_stream, m_context->time_base); !written)
            return written;
    }
}

} // namespace media
