#include <AVFoundation/media/MovieSource.h>

#include <algorithm>
#include <cerrno>

namespace media {

namespace {

double streamSeconds(const AVStream& stream, std::int64_t value)
{
    return value == AV_NOPTS_VALUE ? 0.0 : value * av_q2d(stream.time_base);
}

MediaTransform displayTransform(const AVStream& stream)
{
    std::size_t size = 0;
    const std::uint8_t* data = av_stream_get_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    if (!data || size < sizeof(DisplayMatrix))
        return MediaTransform::identity();
    DisplayMatrix matrix;
    std::copy_n(reinterpret_cast<const std::int32_t*>(data), matrix.size(), matrix.begin());
    return transformFromDisplayMatrix(matrix);
}

} // namespace

int MovieSource::interruptCallback(void* opaque)
{
    auto* self = static_cast<MovieSource*>(opaque);
    return std::chrono::steady_clock::now() > self->m_deadline ? 1 : 0;
}

void MovieSource::armDeadline()
{
    m_deadline = std::chrono::steady_clock::now()
        + std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(m_deadlineSeconds));
}

MediaResult<std::unique_ptr<MovieSource>> MovieSource::open(const std::string& path, const ReadLimits& limits, int decoderThreads)
{
    quietFFmpegLogging();
    std::unique_ptr<MovieSource> source(new MovieSource);
    source->m_deadlineSeconds = limits.deadlineSeconds;
    source->armDeadline();

    AVFormatContext* format = avformat_alloc_context();
    if (!format)
        return MediaError { MediaErrorCode::CannotOpen, "out of memory" };
    format->interrupt_callback = { &interruptCallback, source.get() };
    format->probesize = std::max<std::int64_t>(limits.probeSize, 32);
    format->max_analyze_duration = static_cast<std::int64_t>(limits.analyzeDuration * AV_TIME_BASE);
    int ret = avformat_open_input(&format, path.c_str(), nullptr, nullptr); // frees `format` on failure
    if (ret == AVERROR_EXIT)
        return MediaError { MediaErrorCode::Timeout, "opening the movie took too long" };
    if (ret == AVERROR(ENOENT) || ret == AVERROR(EACCES) || ret == AVERROR(EISDIR))
        return ffmpegError(MediaErrorCode::CannotOpen, "opening the movie", ret);
    if (ret < 0)
        return ffmpegError(MediaErrorCode::NotAMovie, "opening the movie", ret);
    source->m_format = format;

    ret = avformat_find_stream_info(format, nullptr);
    if (ret == AVERROR_EXIT)
        return MediaError { MediaErrorCode::Timeout, "reading the movie's streams took too long" };
    if (ret < 0 || format->nb_streams == 0)
        return ffmpegError(MediaErrorCode::NotAMovie, "reading the movie's streams", ret < 0 ? ret : AVERROR_INVALIDDATA);

    MovieInfo& info = source->m_info;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        AVStream* stream = format->streams[i];
        const AVCodecParameters* par = stream->codecpar;
        const double duration = stream->duration != AV_NOPTS_VALUE ? streamSeconds(*stream, stream->duration)
            : format->duration != AV_NOPTS_VALUE ? format->duration / double(AV_TIME_BASE) : 0.0;
        if (par->codec_type == AVMEDIA_TYPE_VIDEO && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
            if (par->width <= 0 || par->height <= 0)
                continue;
            VideoTrackInfo track;
            track.width = par->width;
            track.height = par->height;
            const AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
            track.frameRate = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0.0;
            if (stream->nb_frames > 0)
                track.frameCount = stream->nb_frames;
            track.duration = duration;
            track.preferredTransform = displayTransform(*stream);
            track.codec = avcodec_get_name(par->codec_id);
            info.videoTracks.push_back(track);
            if (!source->m_video)
                source->m_video = stream;
        } else if (par->codec_type == AVMEDIA_TYPE_AUDIO) {
            AudioTrackInfo track;
            track.sampleRate = par->sample_rate;
            track.channels = par->ch_layout.nb_channels;
            track.duration = duration;
            track.codec = avcodec_get_name(par->codec_id);
            info.audioTracks.push_back(track);
            if (!source->m_audio)
                source->m_audio = stream;
        }
    }
    if (!info.hasTracks())
        return MediaError { MediaErrorCode::NotAMovie, "the file has no audio or video track" };
    for (const auto& t : info.videoTracks)
        info.duration = std::max(info.duration, t.duration);
    for (const auto& t : info.audioTracks)
        info.duration = std::max(info.duration, t.duration);

    if (source->m_video) {
        const AVCodecParameters* par = source->m_video->codecpar;
        if (const AVCodec* codec = avcodec_find_decoder(par->codec_id)) {
            CodecContextPtr decoder(avcodec_alloc_context3(codec));
            if (decoder && avcodec_parameters_to_context(decoder.get(), par) >= 0) {
                decoder->thread_count = decoderThreads;
                decoder->max_pixels = limits.maxPixels;
                decoder->pkt_timebase = source->m_video->time_base;
                // A picture larger than the limit is not opened at all, rather than failing on
                // every frame.
                const bool withinLimit = static_cast<std::int64_t>(par->width) * par->height <= limits.maxPixels;
                if (withinLimit && avcodec_open2(decoder.get(), codec, nullptr) >= 0)
                    source->m_decoder = std::move(decoder);
            }
        }
    }
    source->m_packet = makePacket();
    return source;
}

MovieSource::~MovieSource()
{
    if (m_format)
        avformat_close_input(&m_format);
}

double MovieSource::frameTime(const AVFrame& frame) const
{
    std::int64_t pts = frame.best_effort_timestamp;
    if (pts == AV_NOPTS_VALUE)
        pts = frame.pts;
    return streamSeconds(*m_video, pts);
}

double MovieSource::frameDuration() const
{
    if (m_video) {
        const AVRational rate = m_video->avg_frame_rate.num > 0 ? m_video->avg_frame_rate : m_video->r_frame_rate;
        if (rate.num > 0 && rate.den > 0)
            return av_q2d(av_inv_q(rate));
    }
    return 1.0 / 30.0;
}

MediaResult<MovieSource::Item> MovieSource::read(AVFrame* frame, AVPacket* audio)
{
    armDeadline();
    for (;;) {
        if (frame && m_decoder && m_decoderMayHaveOutput) {
            const int ret = avcodec_receive_frame(m_decoder.get(), frame);
            if (ret == 0)
                return Item::VideoFrame;
            if (ret == AVERROR_EOF)
                return Item::End;
            if (ret != AVERROR(EAGAIN))
                return ffmpegError(MediaErrorCode::Codec, "decoding video", ret);
            m_decoderMayHaveOutput = false;
        }
        if (m_demuxEnded)
            return Item::End;

        const int ret = av_read_frame(m_format, m_packet.get());
        if (ret == AVERROR_EXIT)
            return MediaError { MediaErrorCode::Timeout, "reading the movie took too long" };
        if (ret < 0) {
            // End of file, or a truncated / damaged one: whatever was read is all there is.
            m_demuxEnded = true;
            if (frame && m_decoder) {
                avcodec_send_packet(m_decoder.get(), nullptr);
                m_decoderMayHaveOutput = true;
            }
            continue;
        }
        if (frame && m_video && m_packet->stream_index == m_video->index && m_decoder) {
            // A damaged packet is dropped; the decoder resynchronises at the next keyframe.
            avcodec_send_packet(m_decoder.get(), m_packet.get());
            av_packet_unref(m_packet.get());
            m_decoderMayHaveOutput = true;
            continue;
        }
        if (audio && m_audio && m_packet->stream_index == m_audio->index) {
            av_packet_unref(audio);
            av_packet_move_ref(audio, m_packet.get());
            return Item::AudioPacket;
        }
        av_packet_unref(m_packet.get());
    }
}

MediaResult<bool> MovieSource::nextPacket(AVPacket& packet)
{
    armDeadline();
    for (;;) {
        av_packet_unref(&packet);
        const int ret = av_read_frame(m_format, &packet);
        if (ret == AVERROR_EXIT)
            return MediaError { MediaErrorCode::Timeout, "reading the movie took too long" };
        if (ret < 0)
            return false;
        if ((m_video && packet.stream_index == m_video->index) || (m_audio && packet.stream_index == m_audio->index))
            return true;
    }
}

MediaStatus MovieSource::seek(double seconds)
{
    armDeadline();
    int ret;
    if (m_video) {
        const std::int64_t ts = static_cast<std::int64_t>(seconds / av_q2d(m_video->time_base));
        ret = av_seek_frame(m_format, m_video->index, ts, AVSEEK_FLAG_BACKWARD);
    } else {
        ret = av_seek_frame(m_format, -1, static_cast<std::int64_t>(seconds * AV_TIME_BASE), AVSEEK_FLAG_BACKWARD);
    }
    if (ret < 0) {
        // Before the first keyframe: start from the beginning of the file.
        ret = avformat_seek_file(m_format, -1, INT64_MIN, 0, 0, 0);
        if (ret < 0)
            return ffmpegError(MediaErrorCode::NotAMovie, "seeking", ret);
    }
    if (m_decoder)
        avcodec_flush_buffers(m_decoder.get());
    m_demuxEnded = false;
    m_decoderMayHaveOutput = false;
    return {};
}

} // namespace media
