#include <AVFoundation/media/MovieExporter.h>

#include <AVFoundation/media/AudioDecoder.h>
#include <AVFoundation/media/AudioEncoder.h>
#include <AVFoundation/media/ExportQueue.h>
#include <AVFoundation/media/FrameCompositor.h>
#include <AVFoundation/media/MovieMuxer.h>
#include <AVFoundation/media/MovieSource.h>
#include <AVFoundation/media/VideoEncoder.h>

#include <cmath>
#include <deque>
#include <mutex>
#include <thread>

using namespace media;

namespace {

// Enough frames in flight to keep both stages busy; each is one picture of the render size.
constexpr std::size_t queueCapacity = 6;
// Source frames decoded past the one being composed: what the camera's streams need before the
// decoder lets a frame go (with more reference frames, the overlay goes into a copy).
constexpr std::size_t composeLag = 4;

// The first error of either stage wins; the other stage stops at its next check.
class ExportFailure {
public:
    // Keeps the root cause: when a failed write aborts the queue, the producer's push fails too,
    // and the error it then reports is dropped here because one is already stored.
    void set(MediaError error)
    {
        std::lock_guard lock(m_mutex);
        if (!m_error)
            m_error = std::move(error);
    }
    std::optional<MediaError> get() const
    {
        std::lock_guard lock(m_mutex);
        return m_error;
    }

private:
    mutable std::mutex m_mutex;
    std::optional<MediaError> m_error;
};

MediaError cancelledError() { return { MediaErrorCode::Cancelled, "the export was cancelled" }; }

// The source's sound, decoded from the packets the range kept, into `encoder` on the output's
// timeline: mono, cut to [range.start, range.end()), shifted to start at 0.
MediaStatus reencodeAudio(const AVCodecParameters& parameters, const std::vector<EncodedPacket>& packets,
    const MediaTimeRange& range, AudioEncoder& encoder)
{
    auto decoded = decodeAudio(parameters, packets);
    if (!decoded)
        return decoded.error();
    const DecodedAudio& sound = decoded.value();
    const std::size_t frames = sound.frameCount();
    const double rate = sound.sampleRate;
    // Where the sound begins on the output's timeline. Negative means it began before the range:
    // with range.start 2, startTime 1.95 and 48000 Hz, the first 2400 frames are skipped and start
    // becomes 0. A positive value is kept and passed to the encoder, so late sound stays late.
    double start = sound.startTime - range.start;
    std::size_t first = 0;
    if (start < 0) {
        first = std::min(frames, static_cast<std::size_t>(std::llround(-start * rate)));
        start = 0;
    }
    // A 3 s range with start 0.5 at 48000 Hz takes at most 120000 frames after `first`. Clamping
    // at 0 before the cast matters for sound that begins after the range ends, since a negative
    // double must not be converted to an unsigned count.
    const std::size_t last = std::min(frames, first + static_cast<std::size_t>(std::max(0.0, std::floor((range.duration - start) * rate))));
    std::vector<float> mono;
    mono.reserve(last > first ? last - first : 0);
    // Samples are interleaved, so frame i of a stereo track sits at 2i and 2i + 1. Dividing by the
    // channel count keeps the mix within the range of its inputs: 0.8 and 0.4 give 0.6.
    for (std::size_t i = first; i < last; ++i) {
        float sum = 0;
        for (int c = 0; c < sound.channels; ++c)
            sum += sound.samples[i * static_cast<std::size_t>(sound.channels) + static_cast<std::size_t>(c)];
        mono.push_back(sum / static_cast<float>(sound.channels));
    }
    if (!mono.empty())
        if (auto status = encoder.append(mono.data(), mono.size(), start); !status)
            return status;
    return encoder.flush();
}

} // namespace

MovieExporter::MovieExporter(media::MovieFile source, MovieExportSettings settings)
    : m_source(std::move(source))
    , m_settings(std::move(settings))
{
}

// Leaves m_source empty, which is how run() knows to open the source by path.
MovieExporter::MovieExporter(std::string sourceHostPath, MovieExportSettings settings)
    : m_sourcePath(std::move(sourceHostPath))
    , m_settings(std::move(settings))
{
}

MediaResult<MediaTimeRange> MovieExporter::sourceTimeRange(const std::string& sourcePath, const ReadLimits& limits)
{
    auto source = MovieSource::open(sourcePath, limits);
    if (!source)
        return source.error();
    // This is the whole movie's duration, so it can exceed the range run() takes by default, which
    // follows the video track.
    return MediaTimeRange { 0, source.value()->info().duration };
}

MediaStatus MovieExporter::run()
{
    const MovieExportSettings& s = m_settings;
    m_progress = 0;
    if (!(s.frameDuration > 0) || !std::isfinite(s.frameDuration))
        return MediaError { MediaErrorCode::InvalidArgument, "frame duration must be positive" };

    auto opened = m_source ? MovieSource::open(*m_source, s.limits, s.decoderThreads) : MovieSource::open(m_sourcePath, s.limits, s.decoderThreads);
    if (!opened)
        return opened.error();
    MovieSource& source = *opened.value();
    if (!source.videoStream() || !source.canDecodeVideo())
        return MediaError { MediaErrorCode::NoVideoTrack, "the source has no decodable video track" };
    const VideoTrackInfo& track = source.info().videoTracks.front();

    int width = s.renderWidth, height = s.renderHeight;
    if (width == 0 && height == 0) {
        const PixelSize shown = transformedSize(s.sourceTransform, track.width, track.height);
        width = shown.width, height = shown.height;
    }
    const double videoEnd = track.duration > 0 ? track.duration : source.info().duration;
    const MediaTimeRange range = s.timeRange.value_or(MediaTimeRange { 0, videoEnd });
    if (!(range.duration > 0) || range.start < 0)
        return MediaError { MediaErrorCode::InvalidArgument, "the time range is empty" };
    if (videoEnd > 0 && range.start >= videoEnd)
        return MediaError { MediaErrorCode::InvalidArgument, "the time range starts after the video ends" };

    auto compositor = FrameCompositor::make(width, height, s.sourceTransform, s.overlay, s.compositor);
    if (!compositor)
        return compositor.error();

    auto muxer = s.output ? MovieMuxer::create(*s.output, s.container) : MovieMuxer::create(s.outputPath, s.container);
    if (!muxer)
        return muxer.error();
    const AVRational tickBase = av_d2q(s.frameDuration, 1 << 20);
    const AVRational frameRate = av_inv_q(tickBase);
    auto encoder = VideoEncoder::create(*muxer.value(), width, height, tickBase, frameRate, s.encoder);
    if (!encoder)
        return encoder.error();
    AVStream* audioIn = s.copyAudio ? source.audioStream() : nullptr;
    AVStream* audioOut = nullptr;                // the sound copied packet by packet, or
    std::unique_ptr<AudioEncoder> audioEncoder; // re-encoded, when the container cannot hold it as it is
    std::vector<EncodedPacket> audioToEncode;
    if (audioIn && muxer.value()->canCarry(audioIn->codecpar->codec_id)) {
        auto stream = muxer.value()->addCopiedStream(*audioIn->codecpar, audioIn->time_base);
        if (!stream)
            return stream.error();
        audioOut = stream.value();
    } else if (audioIn) {
        auto made = AudioEncoder::create(*muxer.value(), audioIn->codecpar->sample_rate);
        if (!made)
            return made.error();
        audioEncoder = std::move(made.value());
    }
    if (auto status = muxer.value()->start(); !status)
        return status;

    const std::int64_t totalTicks = std::max<std::int64_t>(1, static_cast<std::int64_t>(std::ceil(range.duration / s.frameDuration - 1e-6)));
    const AVRational audioBase = audioIn ? audioIn->time_base : AVRational { 1, 1 };
    const std::int64_t audioShift = audioIn ? static_cast<std::int64_t>(std::llround(range.start / av_q2d(audioBase))) : 0;

    ExportQueue queue(queueCapacity);
    ExportFailure failure;

    // Second stage: encode and write, in the order the first stage produced.
    std::thread writer([&] {
        std::int64_t encoded = 0;
        while (auto item = queue.pop()) {
            MediaStatus status;
            if (item->frame) {
                status = encoder.value()->encode(*item->frame, item->frame->pts);
                m_progress = std::min(1.0, static_cast<double>(++encoded) / static_cast<double>(totalTicks));
            } else {
                status = muxer.value()->write(*item->packet, audioOut, audioBase);
            }
            if (!status) {
                failure.set(status.error());
                queue.abort();
                return;
            }
        }
    });

    // First stage: decode, pick the source frame on screen at each output time, compose.
    auto produce = [&]() -> MediaStatus {
        // A source frame is composed only once the decoder has gone `composeLag` frames past it:
        // by then no later frame predicts from it, the decoder has let its buffers go, and the
        // overlay can be blended into them without a copy.
        struct Held {
            FramePtr frame;
            std::int64_t ticks = 0; // output frames it stands for
        };
        std::deque<Held> held; // oldest first; the back is the latest frame at or before the next output time
        FramePtr incoming = makeFrame();
        PacketPtr packet = makePacket();
        std::int64_t assigned = 0; // output frames given a source frame
        std::int64_t tick = 0;     // output frames sent
        auto tickTime = [&](std::int64_t n) { return range.start + static_cast<double>(n) * s.frameDuration; };

        // Composes the oldest held frame and sends it for each output frame it stands for.
        auto emitOldest = [&]() -> MediaStatus {
            Held oldest = std::move(held.front());
            held.pop_front();
            FramePtr composed; // when the picture does not depend on the time
            for (std::int64_t i = 0; i < oldest.ticks; ++i) {
                if (m_cancelled)
                    return cancelledError();
                FramePtr out;
                if (composed) {
                    out = makeFrame();
                    av_frame_ref(out.get(), composed.get());
                } else {
                    auto made = (*compositor)->compose(*oldest.frame, tickTime(tick) - range.start);
                    if (!made)
                        return made.error();
                    out = std::move(made.value());
                    if (!(*compositor)->dependsOnTime()) {
                        composed = makeFrame();
                        av_frame_ref(composed.get(), out.get());
                    }
                }
                out->pts = tick++;
                if (!queue.push({ std::move(out), nullptr }))
                    return failure.get().value_or(cancelledError());
            }
            return {};
        };

        if (range.start > 0) {
            if (auto status = source.seek(range.start); !status)
                return status;
        }
        bool videoDone = false;
        for (;;) {
            if (m_cancelled)
                return cancelledError();
            if (auto error = failure.get())
                return *error;
            auto item = source.read(videoDone ? nullptr : incoming.get(), audioIn ? packet.get() : nullptr);
            if (!item)
                return item.error();
            if (item.value() == MovieSource::Item::End)
                break;
            if (item.value() == MovieSource::Item::AudioPacket) {
                const double start = packet->pts * av_q2d(audioBase);
                const double end = start + packet->duration * av_q2d(audioBase);
                // From the start, packets that end at 0 are kept too: they hold the encoder's
                // priming samples, which the decoder needs and the edit list hides.
                const bool inRange = (end > range.start || range.start <= 0) && start < range.end();
                if (inRange && audioEncoder) {
                    EncodedPacket kept;
                    kept.data.assign(packet->data, packet->data + packet->size);
                    kept.time = start;
                    kept.duration = end - start;
                    audioToEncode.push_back(std::move(kept));
                    av_packet_unref(packet.get());
                } else if (inRange) {
                    PacketPtr copy = makePacket();
                    av_packet_move_ref(copy.get(), packet.get());
                    if (copy->pts != AV_NOPTS_VALUE)
                        copy->pts -= audioShift;
                    if (copy->dts != AV_NOPTS_VALUE)
                        copy->dts -= audioShift;
                    if (!queue.push({ nullptr, std::move(copy) }))
                        return failure.get().value_or(cancelledError());
                } else if (start >= range.end() && videoDone) {
                    break;
                }
                continue;
            }
            // The output times before this frame's show the latest frame before it, or this one
            // for times before the first frame.
            const double time = source.frameTime(*incoming);
            std::int64_t before = 0;
            while (assigned < totalTicks && tickTime(assigned) < time - 1e-6)
                ++assigned, ++before;
            if (held.empty())
                held.push_back({ std::move(incoming), before });
            else {
                held.back().ticks += before;
                held.push_back({ std::move(incoming), 0 });
            }
            incoming = makeFrame();
            // Frames that stand for no output time are dropped, not composed.
            while (held.size() > 1 && held.front().ticks == 0)
                held.pop_front();
            if (held.size() > composeLag)
                if (auto status = emitOldest(); !status)
                    return status;
            if (assigned >= totalTicks) {
                videoDone = true;
                if (!audioIn)
                    break;
            }
        }
        if (held.empty())
            return MediaError { MediaErrorCode::NoVideoTrack, "no video frame in the exported range" };
        held.back().ticks += totalTicks - assigned;
        while (!held.empty())
            if (auto status = emitOldest(); !status)
                return status;
        return {};
    };

    MediaStatus produced = produce();
    if (produced)
        queue.close();
    else {
        failure.set(produced.error());
        queue.abort();
    }
    writer.join();
    if (auto error = failure.get())
        return *error;
    if (m_cancelled)
        return cancelledError();

    if (auto status = encoder.value()->flush(); !status)
        return status;
    if (audioEncoder)
        if (auto status = reencodeAudio(*audioIn->codecpar, audioToEncode, range, *audioEncoder); !status)
            return status;
    if (auto status = muxer.value()->finish(); !status)
        return status;
    m_progress = 1.0;
    return {};
}
