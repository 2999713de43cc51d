/*
 * Turns an opened movie into images, packets and sound by driving one MovieSource, which holds the
 * read position that all the reading methods share. Frames pass from the source's decoder through
 * convert(), which stamps the time, makes the CGImage and optionally turns it. Because the
 * position is shared, frameAt(), audioPackets() and decodedAudio() disturb sequential reading, and
 * each seek must be paired with a fresh m_skipBefore, the time before which nextFrame() discards
 * pictures.
 */
#include <AVFoundation/media/MovieReader.h>

#include <AVFoundation/media/AudioDecoder.h>
#include <AVFoundation/media/MovieSource.h>
#include <AVFoundation/media/PictureConverter.h>

using media::FramePtr;
using media::MovieSource;

namespace {
// Absorbs rounding when a time has gone through a container's integer ticks: a frame stored at
// 0.9999995 s still counts as the one at 1 s.
constexpr double timeSlack = 1e-6; // seconds
}

MovieReader::MovieReader() = default;
MovieReader::~MovieReader() = default;

MediaResult<std::unique_ptr<MovieReader>> MovieReader::open(const std::string& hostPath, const ReadLimits& limits)
{
    auto file = media::MovieFile::readHost(hostPath);
    if (!file)
        return file.error();
    return open(file.value(), limits);
}

MediaResult<std::unique_ptr<MovieReader>> MovieReader::open(const media::MovieFile& file, const ReadLimits& limits)
{
    auto source = MovieSource::open(file, limits);
    if (!source)
        return source.error();
    std::unique_ptr<MovieReader> reader(new MovieReader);
    reader->m_source = std::move(source.value());
    reader->m_converter = std::make_unique<media::PictureConverter>();
    return reader;
}

const MovieInfo& MovieReader::info() const
{
    return m_source->info();
}

// Any failure to open, a refusal by the limits included, gives a default MovieInfo; callers who
// need the reason use MovieReader::open().
MovieInfo readMovieInfo(const media::MovieFile& file, const ReadLimits& limits)
{
    auto source = MovieSource::open(file, limits);
    return source ? source.value()->info() : MovieInfo {};
}

MovieInfo readMovieInfo(const std::string& hostPath, const ReadLimits& limits)
{
    auto file = media::MovieFile::readHost(hostPath);
    return file ? readMovieInfo(file.value(), limits) : MovieInfo {};
}

// `opaque` must be an AVFrame holding a decoded picture. It is only read here, so the caller keeps
// ownership.
MediaResult<DecodedFrame> MovieReader::convert(void* opaque, FrameOrientation orientation)
{
    const AVFrame& frame = *static_cast<AVFrame*>(opaque);
    DecodedFrame out;
    out.time = m_source->frameTime(frame);
    out.image = m_converter->frameToImage(frame);
    if (!out.image)
        return MediaError { MediaErrorCode::Codec, "cannot convert the decoded picture" };
    if (orientation == FrameOrientation::Shown) {
        // front() is valid and is the right track: a decoded frame implies a video stream, and the
        // source decodes the first one it listed.
        const MediaTransform& transform = info().videoTracks.front().preferredTransform;
        if (CGImageRef turned = applyTransform(out.image, transform))
            out.image = turned;
        // A transform that is not a quarter turn or flip is left unapplied rather than guessed.
    }
    return out;
}

// One AVFrame serves the whole loop, since receiving the next picture releases the previous one.
MediaResult<DecodedFrame> MovieReader::nextFrame(FrameOrientation orientation)
{
    if (!m_source->canDecodeVideo())
        return MediaError { MediaErrorCode::NoVideoTrack, "no decodable video track" };
    FramePtr frame = media::makeFrame();
    for (;;) {
        auto item = m_source->read(frame.get(), nullptr);
        if (!item)
            return item.error();
        if (item.value() == MovieSource::Item::End)
            return MediaError { MediaErrorCode::EndOfStream, {} };
        const double time = m_source->frameTime(*frame);
        // After a seek, frames that have left the screen before the target are decoded only to
        // reach it.
        if (time + m_source->frameDuration() <= m_skipBefore + timeSlack)
            continue;
        // The target has been reached, so later frames pass without being compared with it.
        m_skipBefore = -std::numeric_limits<double>::infinity();
        return convert(frame.get(), orientation);
    }
}

MediaStatus MovieReader::seek(double seconds)
{
    if (auto status = m_source->seek(seconds); !status)
        return status;
    // Set only after the source has moved, so a failed seek leaves the old threshold in place.
    m_skipBefore = seconds;
    return {};
}

// Seeks to a keyframe and decodes forward until a frame falls inside the tolerance or one starts
// after `seconds`. With exact tolerance, 1.01 s and frames at 0.96, 1.00 and 1.04, the first two
// become `best` in turn and the third ends the search, giving 1.00.
MediaResult<DecodedFrame> MovieReader::frameAt(double seconds, FrameTolerance tolerance, FrameOrientation orientation)
{
    if (!m_source->canDecodeVideo())
        return MediaError { MediaErrorCode::NoVideoTrack, "no decodable video track" };
    if (auto status = m_source->seek(seconds); !status)
        return status.error();
    // A threshold left by an earlier seek() would otherwise make a following nextFrame() discard
    // frames.
    m_skipBefore = -std::numeric_limits<double>::infinity();

    FramePtr frame = media::makeFrame();
    FramePtr best; // the latest frame starting at or before `seconds`
    for (;;) {
        auto item = m_source->read(frame.get(), nullptr);
        if (!item)
            return item.error();
        if (item.value() == MovieSource::Item::End)
            break;
        // Times within a microsecond are the same time: container timescales round.
        const double time = m_source->frameTime(*frame);
        if (time >= seconds - tolerance.before - timeSlack && time <= seconds + tolerance.after + timeSlack)
            return convert(frame.get(), orientation);
        if (time <= seconds + timeSlack) {
            best = std::move(frame);
            // The old frame now belongs to `best`; the next read needs an AVFrame of its own.
            frame = media::makeFrame();
            continue;
        }
        // Without a `best`, `seconds` lies before the first decoded frame, and that frame is the
        // answer.
        return convert(best ? best.get() : frame.get(), orientation);
    }
    // The file ended before a later frame appeared, so the last picture stands for any time after
    // it.
    if (best)
        return convert(best.get(), orientation);
    return MediaError { MediaErrorCode::EndOfStream, "no frame could be decoded" };
}

MediaResult<std::vector<EncodedPacket>> MovieReader::audioPackets()
{
    std::vector<EncodedPacket> packets;
    AVStream* stream = m_source->audioStream();
    if (!stream)
        return packets;
    if (auto status = m_source->seek(0); !status)
        return status.error();
    m_skipBefore = -std::numeric_limits<double>::infinity();
    media::PacketPtr packet = media::makePacket();
    const double unit = av_q2d(stream->time_base);
    for (;;) {
        auto item = m_source->read(nullptr, packet.get());
        if (!item)
            return item.error();
        if (item.value() == MovieSource::Item::End)
            break;
        if (item.value() != MovieSource::Item::AudioPacket)
            continue;
        EncodedPacket out;
        // The bytes are copied because the next read releases this packet's buffer.
        out.data.assign(packet->data, packet->data + packet->size);
        out.time = packet->pts == AV_NOPTS_VALUE ? 0.0 : packet->pts * unit;
        out.duration = packet->duration * unit;
        packets.push_back(std::move(out));
    }
    // Reading ran to the end of the file; without this rewind the next nextFrame() would report
    // EndOfStream.
    if (auto status = m_source->seek(0); !status)
        return status.error();
    return packets;
}

MediaResult<DecodedAudio> MovieReader::decodedAudio()
{
    AVStream* stream = m_source->audioStream();
    if (!stream)
        return DecodedAudio {};
    auto packets = audioPackets();
    if (!packets)
        return packets.error();
    return media::decodeAudio(*stream->codecpar, packets.value());
}
