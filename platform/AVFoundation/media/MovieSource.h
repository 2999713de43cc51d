#pragma once
// Internal: an opened movie file: its container, its first video track's decoder and its first
// audio track. Reads in file order, handing out decoded video frames (presentation order) and
// undecoded audio packets. The movie reader and the exporter sit on it. One thread at a time.
#include <AVFoundation/media/FFmpeg.h>
#include <AVFoundation/media/MovieFile.h>
#include <AVFoundation/media/MovieInfo.h>

#include <chrono>
#include <memory>
#include <string>

namespace media {

class MovieSource {
public:
    // `decoderThreads` 0 lets the decoder choose. The default decodes on the reading thread: a
    // player or an image generator wants one picture at a time, and the decoder's frame threads
    // would only add latency and CPU spent coordinating them on a device whose cores the export
    // and the screen already use. Fails with NotAMovie for anything FFmpeg does not open as a
    // container with at least one stream, and with TooLong for a movie that claims more than the
    // limits' duration or frame count. FFmpeg reads through `file`'s descriptor.
    static MediaResult<std::unique_ptr<MovieSource>> open(const MovieFile& file, const ReadLimits& limits, int decoderThreads = 1);
    // A host file (MovieFile::readHost).
    static MediaResult<std::unique_ptr<MovieSource>> open(const std::string& hostPath, const ReadLimits& limits, int decoderThreads = 1);
    ~MovieSource();

    const MovieInfo& info() const { return m_info; }
    AVStream* videoStream() const { return m_video; }
    AVStream* audioStream() const { return m_audio; }
    bool canDecodeVideo() const { return m_decoder != nullptr; }

    enum class Item { VideoFrame, AudioPacket, End };
    // The next video frame (into `frame`, when given) or the next audio packet (into `audio`,
    // when given; in the audio stream's time base). A null `frame` skips the video without
    // decoding it. Damaged packets are skipped; a truncated file simply ends early.
    MediaResult<Item> read(AVFrame* frame, AVPacket* audio);
    // The next packet of the first video or audio track, undecoded (in its stream's time base),
    // for looking at the file's timing; false at the end. Not to be mixed with read().
    MediaResult<bool> nextPacket(AVPacket& packet);
    // Positions reading at the video keyframe at or before `seconds` (the audio follows the file).
    MediaStatus seek(double seconds);

    // Presentation time of a decoded frame, seconds.
    double frameTime(const AVFrame& frame) const;
    // The nominal duration of one video frame, seconds (1/30 when the file does not say).
    double frameDuration() const;

private:
    MovieSource() = default;
    static int interruptCallback(void* opaque);
    static int readCallback(void* opaque, std::uint8_t* data, int size);
    static std::int64_t seekCallback(void* opaque, std::int64_t offset, int whence);
    void armDeadline();

    MovieFile m_file;
    AVIOContext* m_io = nullptr;
    std::int64_t m_position = 0; // of the next read in m_file
    AVFormatContext* m_format = nullptr;
    AVStream* m_video = nullptr;
    AVStream* m_audio = nullptr;
    CodecContextPtr m_decoder;
    PacketPtr m_packet;
    MovieInfo m_info;
    double m_deadlineSeconds = 0;
    std::chrono::steady_clock::time_point m_deadline;
    bool m_demuxEnded = false;
    bool m_decoderMayHaveOutput = false;
};

} // namespace media
