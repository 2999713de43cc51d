/*
 * Opens a movie through FFmpeg with its own file callbacks, describes its tracks, and then hands
 * out decoded frames or raw packets. open() builds everything in order: I/O context, container,
 * track list, limit check, and last the video decoder. Reading afterwards shares one demuxer
 * position, and two flags record whether the demuxer has ended and whether the decoder may still
 * hold pictures; seek() resets both. A deadline, renewed at the start of open(), read(),
 * nextPacket() and seek(), is checked by the I/O callbacks so that slow input ends in an error.
 */
#include <AVFoundation/media/MovieSource.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace media {

namespace {

// Converts ticks to seconds: 900 ticks in a 1/600 time base are 1.5 s. An unset value is the
// smallest 64-bit integer, so it is caught first and reads as 0.
double streamSeconds(const AVStream& stream, std::int64_t value)
{
    return value == AV_NOPTS_VALUE ? 0.0 : value * av_q2d(stream.time_base);
}

MediaTransform displayTransform(const AVStream& stream)
{
    std::size_t size = 0;
    const std::uint8_t* data = av_stream_get_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    // Missing or short side data means no turn; the size check keeps the copy below within the
    // data.
    if (!data || size < sizeof(DisplayMatrix))
        return MediaTransform::identity();
    DisplayMatrix matrix;
    std::copy_n(reinterpret_cast<const std::int32_t*>(data), matrix.size(), matrix.begin());
    return transformFromDisplayMatrix(matrix);
}

// Bytes FFmpeg buffers between calls to readCallback: 65536.
constexpr int ioBufferSize = 1 << 16;

// A claimed length past the limits: the movie is refused before anything trusts it.
std::optional<MediaError> pastLimits(const MovieInfo& info, double containerDuration, const ReadLimits& limits, const std::string& name)
{
    char text[160];
    const double claimed = std::max(info.duration, containerDuration);
    // Written as a negated `<=` so that a NaN length is refused as well.
    if (!(claimed <= limits.maxDurationSeconds)) {
        std::snprintf(text, sizeof text, "” claims to last %.0f s, more than the %.0f s a movie may", claimed, limits.maxDurationSeconds);
        return MediaError { MediaErrorCode::TooLong, "the movie “" + name + text };
    }
    for (const auto& track : info.videoTracks) {
        // A track without a stated frame count is held to the duration limit alone.
        if (track.frameCount && *track.frameCount > limits.maxFrameCount) {
            std::snprintf(text, sizeof text, "” claims %lld frames, more than the %lld a movie may have",
                static_cast<long long>(*track.frameCount), static_cast<long long>(limits.maxFrameCount));
            return MediaError { MediaErrorCode::TooLong, "the movie “" + name + text };
        }
    }
    return std::nullopt;
}

} // namespace

int MovieSource::readCallback(void* opaque, std::uint8_t* data, int size)
{
    auto* self = static_cast<MovieSource*>(opaque);
    // AVERROR_EXIT is the code the callers look for to report Timeout instead of a damaged movie.
    if (std::chrono::steady_clock::now() > self->m_deadline)
        return AVERROR_EXIT;
    for (;;) {
        // pread takes its offset from m_position and leaves the descriptor's own offset alone. A
        // short read is fine: the position advances by what arrived and FFmpeg asks again.
        const ssize_t n = ::pread(self->m_file.descriptor(), data, static_cast<std::size_t>(size), self->m_position);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return AVERROR(errno);
        // FFmpeg wants the end of the file as AVERROR_EOF, not as a count of zero.
        if (n == 0)
            return AVERROR_EOF;
        self->m_position += n;
        return static_cast<int>(n);
    }
}

// `whence` may also be AVSEEK_SIZE, FFmpeg's way of asking for the file size without moving.
std::int64_t MovieSource::seekCallback(void* opaque, std::int64_t offset, int whence)
{
    auto* self = static_cast<MovieSource*>(opaque);
    return self->m_file.seek(self->m_position, offset, whence);
}

// FFmpeg polls this during lengthy operations; a nonzero answer makes it give up with
// AVERROR_EXIT.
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

MediaResult<std::unique_ptr<MovieSource>> MovieSource::open(const std::string& hostPath, const ReadLimits& limits, int decoderThreads)
{
    auto file = MovieFile::readHost(hostPath);
    if (!file)
        return file.error();
    return open(file.value(), limits, decoderThreads);
}

MediaResult<std::unique_ptr<MovieSource>> MovieSource::open(const MovieFile& file, const ReadLimits& limits, int decoderThreads)
{
    quietFFmpegLogging();
    // The callbacks receive this object's address, so it must stay where it is on the heap for as
    // long as the container is open.
    std::unique_ptr<MovieSource> source(new MovieSource);
    source->m_file = file;
    source->m_deadlineSeconds = limits.deadlineSeconds;
    // Has to follow the line that sets the seconds and precede the first read: a deadline never
    // armed lies in the past and would stop opening at once. This one allowance covers the whole
    // of opening.
    source->armDeadline();

    auto* buffer = static_cast<unsigned char*>(av_malloc(ioBufferSize));
    source->m_io = buffer ? avio_alloc_context(buffer, ioBufferSize, 0, source.get(), &readCallback, nullptr, &seekCallback) : nullptr;
    if (!source->m_io) {
        // Without a context the buffer still belongs to this function; av_free accepts null if the
        // buffer itself was not allocated.
        av_free(buffer);
        return MediaError { MediaErrorCode::CannotOpen, "out of memory" };
    }
    AVFormatContext* format = avformat_alloc_context();
    if (!format)
        return MediaError { MediaErrorCode::CannotOpen, "out of memory" };
    format->pb = source->m_io;
    // Marks the I/O context as ours, so closing the container does not close it; the destructor
    // does that.
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    format->interrupt_callback = { &interruptCallback, source.get() };
    // The floor keeps a zero or negative setting from reaching FFmpeg.
    format->probesize = std::max<std::int64_t>(limits.probeSize, 32);
    // FFmpeg counts this in microseconds: 2.5 s becomes 2500000.
    format->max_analyze_duration = static_cast<std::int64_t>(limits.analyzeDuration * AV_TIME_BASE);
    int ret = avformat_open_input(&format, file.name().c_str(), nullptr, nullptr); // frees `format` on failure
    if (ret == AVERROR_EXIT)
        return MediaError { MediaErrorCode::Timeout, "opening the movie took too long" };
    if (ret < 0)
        return ffmpegError(MediaErrorCode::NotAMovie, "opening the movie", ret);
    // Stored only after success, since a failed open has already freed the context and the
    // destructor would free it again.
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
        // The stream's own length comes first, then the container's, then 0 when neither is
        // stated.
        const double duration = stream->duration != AV_NOPTS_VALUE ? streamSeconds(*stream, stream->duration)
            : format->duration != AV_NOPTS_VALUE ? format->duration / double(AV_TIME_BASE) : 0.0;
        // Cover art is stored as a video stream with this disposition; it must not be taken for
        // the movie's picture track.
        if (par->codec_type == AVMEDIA_TYPE_VIDEO && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
            if (par->width <= 0 || par->height <= 0)
                continue;
            VideoTrackInfo track;
            track.width = par->width;
            track.height = par->height;
            const AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
            track.frameRate = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0.0;
            // FFmpeg reports 0 when the count is unknown, so the field stays empty rather than
            // claiming no frames.
            if (stream->nb_frames > 0)
                track.frameCount = stream->nb_frames;
            track.duration = duration;
            track.preferredTransform = displayTransform(*stream);
            track.codec = avcodec_get_name(par->codec_id);
            info.videoTracks.push_back(track);
            // The first accepted stream is the one read later, which keeps m_video in step with
            // videoTracks.front().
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
    // The container may claim more than its tracks do. That claim counts against the limits but
    // does not change info.duration.
    const double containerDuration = format->duration != AV_NOPTS_VALUE ? format->duration / double(AV_TIME_BASE) : 0.0;
    if (auto tooLong = pastLimits(info, containerDuration, limits, file.name()))
        return *tooLong;

    // Failing to get a decoder is not an error: the movie still opens for its info, audio and
    // undecoded packets, and canDecodeVideo() returns false.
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

// The container goes first because it still points at the I/O context. The buffer is freed through
// that context, since FFmpeg may have replaced the one allocated in open().
MovieSource::~MovieSource()
{
    if (m_format)
        avformat_close_input(&m_format); // leaves our own I/O context alone
    if (m_io) {
        av_freep(&m_io->buffer);
        avio_context_free(&m_io);
    }
}

// Needs a video stream. A frame with neither timestamp reads as time 0.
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

// Each turn first asks the decoder for a finished picture, and only when it has none reads another
// packet. One packet may yield no picture or several, and pictures come out in presentation order,
// so packets and frames do not pair up.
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
            // EAGAIN means the decoder needs more input; the flag avoids asking again until a
            // packet has been sent.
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
                // A null packet starts draining: the decoder gives up the pictures it held back
                // for reordering, then answers AVERROR_EOF, which becomes End.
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
            // Moving overwrites the destination without freeing it, so whatever the caller's
            // packet held is released first. The payload changes owner without a copy.
            av_packet_unref(audio);
            av_packet_move_ref(audio, m_packet.get());
            return Item::AudioPacket;
        }
        // Reached by packets of other streams, and by video when no frame was asked for or no
        // decoder exists.
        av_packet_unref(m_packet.get());
    }
}

// Goes straight to the demuxer, past the decoder and the end flag that read() keeps. Apart from a
// timeout, a read error counts as the end.
MediaResult<bool> MovieSource::nextPacket(AVPacket& packet)
{
    armDeadline();
    for (;;) {
        // Releases the previous packet, whether returned to the caller earlier or just skipped.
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
        // Seeking within a stream uses that stream's ticks: 2 s in a 1/600 time base is 1200.
        // Without video, stream -1 takes microseconds instead.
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
    // Drops pictures from the old position and also ends draining, without which a decoder that
    // had reached the end would refuse new packets.
    if (m_decoder)
        avcodec_flush_buffers(m_decoder.get());
    m_demuxEnded = false;
    m_decoderMayHaveOutput = false;
    return {};
}

} // namespace media
