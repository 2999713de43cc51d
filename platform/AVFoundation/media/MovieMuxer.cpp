/*
 * Writes a QuickTime or MPEG-4 file with FFmpeg's muxer, whose bytes go out through callbacks on a
 * MovieFile. The order of use is create(), add the streams, start(), write() for each packet, then
 * finish(). The callbacks share m_position, the muxer's own place in the file. A failure while
 * muxing is kept in m_error, and later write() and finish() calls return it.
 */
#include <AVFoundation/media/MovieMuxer.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace media {

namespace {

// An explicit container wins over the name. With ByExtension the match ignores case, so "clip.MP4"
// gives "mp4", while a name without a known extension gives "mov".
const char* muxerName(const std::string& path, ContainerFormat container)
{
    switch (container) {
    case ContainerFormat::QuickTime: return "mov";
    case ContainerFormat::MPEG4: return "mp4";
    case ContainerFormat::ByExtension: break;
    }
    auto endsWith = [&](const char* suffix) {
        const std::size_t n = std::strlen(suffix);
        if (path.size() < n)
            return false;
        // Only the path's characters are lowered, so suffixes must be passed in lower case. The
        // cast is needed because std::tolower is undefined for negative char values.
        for (std::size_t i = 0; i < n; ++i)
            if (std::tolower(static_cast<unsigned char>(path[path.size() - n + i])) != suffix[i])
                return false;
        return true;
    };
    return endsWith(".mp4") || endsWith(".m4v") ? "mp4" : "mov";
}

constexpr int ioBufferSize = 1 << 16;

} // namespace

MediaResult<std::unique_ptr<MovieMuxer>> MovieMuxer::create(const std::string& hostPath, ContainerFormat container)
{
    auto file = MovieFile::writeHost(hostPath);
    if (!file)
        return file.error();
    return create(file.value(), container);
}

MediaResult<std::unique_ptr<MovieMuxer>> MovieMuxer::create(const MovieFile& file, ContainerFormat container)
{
    quietFFmpegLogging();
    std::unique_ptr<MovieMuxer> muxer(new MovieMuxer);
    const int ret = avformat_alloc_output_context2(&muxer->m_format, nullptr, muxerName(file.name(), container), nullptr);
    if (ret < 0 || !muxer->m_format)
        return ffmpegError(MediaErrorCode::Codec, "creating the container", ret);
    // This copy shares the descriptor, which keeps the file open for as long as the muxer lives.
    muxer->m_file = file;
    muxer->m_open = true;

    // The buffer must come from av_malloc because FFmpeg may free or replace it. That is also why
    // the destructor releases m_io->buffer and not this first pointer.
    auto* buffer = static_cast<unsigned char*>(av_malloc(ioBufferSize));
    muxer->m_io = avio_alloc_context(buffer, ioBufferSize, 1, muxer.get(), nullptr, &writeCallback, &seekCallback);
    if (!muxer->m_io) {
        av_free(buffer);
        return MediaError { MediaErrorCode::CannotOpen, "out of memory for the file buffer" };
    }
    muxer->m_format->pb = muxer->m_io;
    // Tells FFmpeg that the I/O context is the caller's, so it does not try to close it.
    muxer->m_format->flags |= AVFMT_FLAG_CUSTOM_IO;
    return muxer;
}

MovieMuxer::~MovieMuxer()
{
    if (m_format)
        avformat_free_context(m_format);
    if (m_io) {
        // avio_context_free() releases the context but not its buffer, so the buffer goes first.
        av_freep(&m_io->buffer);
        avio_context_free(&m_io);
    }
}

int MovieMuxer::writeCallback(void* opaque, std::uint8_t* data, int size)
{
    auto* self = static_cast<MovieMuxer*>(opaque);
    if (self->m_failWrites)
        return AVERROR(ENOSPC);
    if (!self->m_open)
        return AVERROR(EBADF);
    // pwrite may take only part of the data: if 40000 of 65536 bytes go out, the next pass writes
    // the remaining 25536 right after them. An interrupted call is retried, and a result of 0
    // becomes EIO so the loop cannot spin.
    for (int written = 0; written < size;) {
        const ssize_t n = ::pwrite(self->m_file.descriptor(), data + written, static_cast<std::size_t>(size - written), self->m_position);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return AVERROR(n < 0 ? errno : EIO);
        written += static_cast<int>(n);
        self->m_position += n;
    }
    return size;
}

std::int64_t MovieMuxer::seekCallback(void* opaque, std::int64_t offset, int whence)
{
    auto* self = static_cast<MovieMuxer*>(opaque);
    // The muxer seeks back to fill in sizes it could not know earlier, so writes are not purely
    // sequential.
    return self->m_file.seek(self->m_position, offset, whence);
}

bool MovieMuxer::needsGlobalHeader() const
{
    // Must be asked before the encoder is opened: such containers keep the codec's parameter sets
    // in the file header, and the encoder has to be told to supply them there.
    return (m_format->oformat->flags & AVFMT_GLOBALHEADER) != 0;
}

MediaResult<AVStream*> MovieMuxer::addStream(const AVCodecContext& encoder)
{
    AVStream* stream = avformat_new_stream(m_format, nullptr);
    if (!stream)
        return MediaError { MediaErrorCode::Codec, "cannot add a stream" };
    const int ret = avcodec_parameters_from_context(stream->codecpar, &encoder);
    if (ret < 0)
        return ffmpegError(MediaErrorCode::Codec, "stream parameters", ret);
    stream->time_base = encoder.time_base;
    return stream;
}

bool MovieMuxer::canCarry(AVCodecID codec) const
{
    // The query gives 0 for an unsupported codec and a negative value when FFmpeg cannot tell.
    // Both count as no, which makes the exporter re-encode the sound.
    return avformat_query_codec(m_format->oformat, codec, FF_COMPLIANCE_NORMAL) == 1;
}

MediaResult<AVStream*> MovieMuxer::addCopiedStream(const AVCodecParameters& parameters, AVRational timeBase)
{
    AVStream* stream = avformat_new_stream(m_format, nullptr);
    if (!stream)
        return MediaError { MediaErrorCode::Codec, "cannot add a stream" };
    const int ret = avcodec_parameters_copy(stream->codecpar, &parameters);
    if (ret < 0)
        return ffmpegError(MediaErrorCode::Codec, "stream parameters", ret);
    // The source's container tag may not be valid in ours; let the muxer pick its own.
    stream->codecpar->codec_tag = 0;
    // Only a request: writing the header may choose another time base, so write() rescales to the
    // stream's value at that moment.
    stream->time_base = timeBase;
    return stream;
}

MediaStatus MovieMuxer::failed(const char* what, int code)
{
    MediaError error = ffmpegError(MediaErrorCode::WriteFailed, what, code);
    // Adds the file's own error, such as a full disk, when the muxer's code says something
    // different.
    if (m_io && m_io->error < 0 && m_io->error != code)
        error.message += " (" + ffmpegErrorText("file", m_io->error) + ")";
    m_error = error;
    return error;
}

MediaStatus MovieMuxer::start()
{
    if (m_started)
        return {};
    const int ret = avformat_write_header(m_format, nullptr);
    if (ret < 0)
        return failed("writing the file header", ret);
    m_started = true;
    return {};
}

MediaStatus MovieMuxer::write(AVPacket& packet, AVStream* stream, AVRational from)
{
    // The early returns drop the packet's reference, as the muxing call does, so the caller's
    // packet is consumed whatever the outcome.
    if (m_error) {
        av_packet_unref(&packet);
        return *m_error;
    }
    if (!m_started) {
        av_packet_unref(&packet);
        return MediaError { MediaErrorCode::InvalidArgument, "packet written before the header" };
    }
    // Pts 3 in a 1/30 base becomes 1536 in a 1/15360 base.
    av_packet_rescale_ts(&packet, from, stream->time_base);
    packet.stream_index = stream->index;
    int ret = av_interleaved_write_frame(m_format, &packet); // takes the packet's reference
    // Output is buffered, so a failed file write may show up only in the I/O context and not in
    // the muxer's result.
    if (ret >= 0 && m_io->error < 0)
        ret = m_io->error;
    if (ret < 0)
        return failed("writing a packet", ret);
    return {};
}

MediaStatus MovieMuxer::finish()
{
    // A repeated call must not write the trailer twice; it returns the stored error, if there is
    // one.
    if (m_finished)
        return m_error ? MediaStatus(*m_error) : MediaStatus();
    m_finished = true;
    if (m_error)
        return *m_error;
    if (!m_started)
        return MediaError { MediaErrorCode::InvalidArgument, "finished before anything was written" };
    int ret = av_write_trailer(m_format);
    // Pushes out the bytes still buffered, so that a failure of the last write is seen by the
    // check below.
    avio_flush(m_io);
    if (ret >= 0 && m_io->error < 0)
        ret = m_io->error;
    if (ret < 0)
        return failed("writing the movie index", ret);
    // Every byte went out through pwrite; closing is the last copy's business (a file put in
    // place by rename is flushed by whoever renames it).
    m_open = false;
    return {};
}

} // namespace media
