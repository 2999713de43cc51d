/*
 * Feeds pictures and sound through separate encoders into one shared muxer and remembers the first
 * failure. Opening creates the muxer, attaches the video encoder and the optional audio encoder to
 * it, and only then starts the file. A picture is checked, brought into the encoder's reusable
 * frame buffer by redoing just the rows that changed, and encoded at its tick. Finishing drains
 * the encoders before the muxer closes the movie. Bad arguments leave the writer usable, while
 * errors from conversion, encoding or muxing stop it for good.
 */
#include <AVFoundation/media/MovieWriter.h>

#include <AVFoundation/media/AudioEncoder.h>
#include <AVFoundation/media/MovieMuxer.h>
#include <AVFoundation/media/PictureConverter.h>
#include <AVFoundation/media/VideoEncoder.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace {

// Video timestamps are kept in 1/90000 s, fine enough for any camera rate and exact for the
// common ones (24, 25, 30, 60, 120).
constexpr AVRational videoTimeBase { 1, 90000 };

} // namespace

MediaResult<std::unique_ptr<MovieWriter>> MovieWriter::open(const std::string& hostPath, const MovieWriterSettings& settings)
{
    auto file = media::MovieFile::writeHost(hostPath);
    if (!file)
        return file.error();
    return open(file.value(), settings);
}

MediaResult<std::unique_ptr<MovieWriter>> MovieWriter::open(const media::MovieFile& file, const MovieWriterSettings& settings)
{
    // Written as a negated comparison so that NaN is refused too: every comparison with NaN is
    // false.
    if (!(settings.frameRate > 0) || settings.frameRate > 1000)
        return MediaError { MediaErrorCode::InvalidArgument, "frame rate must be in (0, 1000]" };
    auto transform = transformForOrientation(settings.orientation, settings.width, settings.height);
    if (!transform)
        return MediaError { MediaErrorCode::InvalidArgument, "rotation must be 0, 90, 180 or 270 degrees" };

    std::unique_ptr<MovieWriter> writer(new MovieWriter);
    writer->m_settings = settings;
    auto muxer = media::MovieMuxer::create(file, settings.container);
    if (!muxer)
        return muxer.error();
    writer->m_muxer = std::move(muxer.value());

    // The encoder takes a fraction, so the rate becomes the nearest one with terms up to 100000:
    // 29.97 gives 2997/100.
    const AVRational rate = av_d2q(settings.frameRate, 100000);
    auto video = media::VideoEncoder::create(*writer->m_muxer, settings.width, settings.height, videoTimeBase, rate, settings.encoder);
    if (!video)
        return video.error();
    writer->m_video = std::move(video.value());
    if (auto status = writer->m_video->setDisplayTransform(*transform); !status)
        return status.error();

    if (settings.hasAudio) {
        auto audio = media::AudioEncoder::create(*writer->m_muxer, settings.audioSampleRate);
        if (!audio)
            return audio.error();
        writer->m_audio = std::move(audio.value());
    }
    // Both encoders and the display matrix have to be in place by now, because the tracks are
    // described to the muxer before it starts.
    if (auto status = writer->m_muxer->start(); !status)
        return status.error();
    writer->m_converter = std::make_unique<media::PictureConverter>();
    return writer;
}

// Defaulted here, where the media classes are complete types; the header only forward-declares
// them, and unique_ptr cannot delete an incomplete type.
MovieWriter::~MovieWriter() = default;

std::string MovieWriter::videoEncoderName() const
{
    return m_video->encoderName();
}

void MovieWriter::injectWriteFailure()
{
    m_muxer->injectWriteFailure();
}

// Keeps the first error only, so that ready() and finish() go on reporting the original cause, but
// hands the given error back to the current caller.
MediaStatus MovieWriter::fail(MediaError error)
{
    if (!m_error)
        m_error = std::make_unique<MediaError>(error);
    return error;
}

MediaStatus MovieWriter::ready()
{
    if (m_error)
        return *m_error;
    if (m_finished)
        return MediaError { MediaErrorCode::InvalidArgument, "the movie is already finished" };
    return {};
}

MediaStatus MovieWriter::appendVideoFrame(const CGImage& frame, double seconds)
{
    if (auto status = ready(); !status)
        return status;
    if (!std::isfinite(seconds) || seconds < 0)
        return MediaError { MediaErrorCode::InvalidArgument, "frame time must be finite and not negative" };
    // Times are compared after rounding to ticks: 1/30 s becomes 3000, and two times that round to
    // the same tick count as not increasing even if the seconds differ. The initial INT64_MIN lets
    // a first frame at 0 through.
    const std::int64_t pts = std::llround(seconds * videoTimeBase.den);
    if (pts <= m_lastPts)
        return MediaError { MediaErrorCode::InvalidArgument, "frame times must increase" };

    auto buffer = m_video->frameBuffer();
    if (!buffer)
        return fail(buffer.error());
    if (auto status = convert(frame, *buffer.value()); !status)
        return fail(status.error());
    if (auto status = m_video->encode(*buffer.value(), pts); !status)
        return fail(status.error());
    m_lastPts = pts;
    return {};
}

MediaStatus MovieWriter::convert(const CGImage& frame, AVFrame& buffer)
{
    const int width = m_settings.width, height = m_settings.height;
    const std::size_t rowBytes = 4 * frame.width();
    // Rows can be compared only with a previous picture of the same layout and of the movie's own
    // size. A first frame, a changed stride or a picture that needs scaling leaves `band` empty
    // and is converted whole.
    const bool comparable = m_lastPixels && m_lastPixels->size() == frame.pixels()->size()
        && m_lastBytesPerRow == frame.bytesPerRow() && frame.width() == std::size_t(width) && frame.height() == std::size_t(height);
    std::optional<std::pair<int, int>> band; // [first, end) of the rows that changed
    if (comparable && m_lastPixels != frame.pixels()) {
        // Compares the visible pixels only; padding at the end of a row may differ without
        // counting as a change.
        auto same = [&](int y) { return std::memcmp(frame.row(std::size_t(y)), m_lastPixels->data() + std::size_t(y) * m_lastBytesPerRow, rowBytes) == 0; };
        int first = 0, end = height;
        while (first < end && same(first))
            ++first;
        while (end > first && same(end - 1))
            --end;
        band = std::pair { first, end };
    } else if (comparable) {
        band = std::pair { 0, 0 }; // the very same pixels
    }
    m_lastPixels = frame.pixels();
    m_lastBytesPerRow = frame.bytesPerRow();
    if (!band)
        return m_converter->imageToFrame(frame, buffer);
    auto [first, end] = *band;
    if (first >= end)
        return {}; // nothing changed: the buffer already holds this picture
    // A 4:2:0 chroma row covers two picture rows, so the band grows outwards to even bounds:
    // changed rows [5, 7) become [4, 8).
    first &= ~1; // whole chroma rows
    end = std::min(height, end + (end & 1));
    return m_converter->imageRowsToFrame(frame, buffer, first, end - first);
}

MediaStatus MovieWriter::appendAudio(const float* samples, std::size_t count, double seconds)
{
    if (auto status = ready(); !status)
        return status;
    if (!m_audio)
        return MediaError { MediaErrorCode::InvalidArgument, "this movie has no audio track" };
    if (auto status = m_audio->append(samples, count, seconds); !status) {
        // A refused argument concerns this chunk alone, so it is not recorded and later calls may
        // still succeed.
        if (status.error().code == MediaErrorCode::InvalidArgument)
            return status;
        return fail(status.error());
    }
    return {};
}

MediaStatus MovieWriter::appendAudio(const std::int16_t* samples, std::size_t count, double seconds)
{
    std::vector<float> converted(count);
    // Dividing by 32768 maps -32768 to exactly -1 and 32767 to just under 1, so the result stays
    // within [-1, 1].
    for (std::size_t i = 0; i < count; ++i)
        converted[i] = samples[i] / 32768.0f;
    return appendAudio(converted.data(), converted.size(), seconds);
}

MediaStatus MovieWriter::finish()
{
    if (m_finished)
        return m_error ? MediaStatus(*m_error) : MediaStatus();
    // Set before any flushing, so that a finish that fails halfway is not attempted again. After
    // an earlier failure nothing is flushed and that error is the outcome.
    m_finished = true;
    if (m_error)
        return *m_error;
    if (auto status = m_video->flush(); !status)
        return fail(status.error());
    if (m_audio) {
        if (auto status = m_audio->flush(); !status)
            return fail(status.error());
    }
    if (auto status = m_muxer->finish(); !status)
        return fail(status.error());
    return {};
}
