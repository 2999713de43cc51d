/*
 * Measures when a movie's pictures and sound start and end from packet timestamps, without
 * decoding. readMovieTimeline() walks the packets of the first video and audio tracks once and
 * fills the struct; the other methods derive their answers from it. They depend on videoFrameTimes
 * being sorted, which is done after the walk.
 */
#include <AVFoundation/media/MovieTimeline.h>

#include <AVFoundation/media/MovieSource.h>

#include <algorithm>
#include <cmath>

std::optional<double> MovieTimeline::videoStart() const
{
    if (videoFrameTimes.empty())
        return std::nullopt;
    return videoFrameTimes.front();
}

std::optional<double> MovieTimeline::videoEnd() const
{
    if (videoFrameTimes.empty())
        return std::nullopt;
    // The last frame stays up for one nominal duration: starting at 1.96 s at 25 fps, it ends at
    // 2.00 s.
    return videoFrameTimes.back() + videoFrameDuration;
}

double MovieTimeline::longestVideoGap() const
{
    // Starts from the nominal duration, so a single frame gives that and no video gives 0.
    double longest = videoFrameTimes.empty() ? 0 : videoFrameDuration;
    for (std::size_t i = 1; i < videoFrameTimes.size(); ++i)
        longest = std::max(longest, videoFrameTimes[i] - videoFrameTimes[i - 1]);
    return longest;
}

double MovieTimeline::rotationDegrees() const
{
    // The shown picture's x axis is (a, b) in stored coordinates turned back; y grows downwards,
    // so a clockwise turn on screen is a negative angle in ffprobe's convention.
    const double degrees = -std::atan2(videoTransform.b, videoTransform.a) * 180.0 / M_PI;
    // Rounding to thousandths removes the noise of atan2. Then -180 becomes 180, and negative zero
    // becomes plain zero. For example, a = 0 and b = 1 give -90.
    const double rounded = std::round(degrees * 1000.0) / 1000.0;
    return rounded <= -180.0 ? rounded + 360.0 : rounded == 0 ? 0.0 : rounded;
}

bool MovieTimeline::mirrored() const
{
    // A negative determinant means the picture is flipped: a = -1, d = 1 with b = c = 0 gives -1,
    // while a pure turn gives a positive value.
    return videoTransform.a * videoTransform.d - videoTransform.b * videoTransform.c < 0;
}

MediaResult<MovieTimeline> readMovieTimeline(const std::string& path)
{
    auto opened = media::MovieSource::open(path, {});
    if (!opened)
        return opened.error();
    auto& source = *opened.value();
    MovieTimeline timeline;
    AVStream* video = source.videoStream();
    AVStream* audio = source.audioStream();
    if (video) {
        timeline.videoFrameDuration = source.frameDuration();
        timeline.videoTransform = source.info().videoTracks.front().preferredTransform;
    }
    if (audio && audio->start_time != AV_NOPTS_VALUE)
        timeline.audioStart = audio->start_time * av_q2d(audio->time_base);

    media::PacketPtr packet = media::makePacket();
    std::optional<double> firstAudio;
    for (;;) {
        auto more = source.nextPacket(*packet);
        if (!more)
            return more.error();
        if (!more.value())
            break;
        // The decode time stands in when a packet has no presentation time; with neither, the
        // packet cannot be placed and is left out.
        const std::int64_t pts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        if (pts == AV_NOPTS_VALUE)
            continue;
        if (video && packet->stream_index == video->index) {
            timeline.videoFrameTimes.push_back(pts * av_q2d(video->time_base));
        } else if (audio && packet->stream_index == audio->index) {
            const double at = pts * av_q2d(audio->time_base);
            const double end = (pts + packet->duration) * av_q2d(audio->time_base);
            firstAudio = firstAudio ? std::min(*firstAudio, at) : at;
            // Keeps the latest end seen, so packet order does not matter.
            timeline.audioEnd = timeline.audioEnd ? std::max(*timeline.audioEnd, end) : end;
        }
    }
    // Packets arrive in decode order, so frames at 0, 3, 1, 2 must be put in order before gaps and
    // ends are taken.
    std::sort(timeline.videoFrameTimes.begin(), timeline.videoFrameTimes.end());
    // Used only when the stream states no start time; a negative first packet time counts as 0.
    if (!timeline.audioStart && firstAudio)
        timeline.audioStart = std::max(0.0, *firstAudio);
    return timeline;
}
