#pragma once
// Internal to the movie engine: the FFmpeg headers, owning handles that free FFmpeg objects
// with the right call, and error texts. Nothing outside platform/AVFoundation/media includes it.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <AVFoundation/media/MediaResult.h>

#include <memory>
#include <string>

namespace media {

struct CodecContextDeleter {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketDeleter {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct SwsDeleter {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};
struct CodecParametersDeleter {
    void operator()(AVCodecParameters* p) const { avcodec_parameters_free(&p); }
};

using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextDeleter>;
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;
using SwsPtr = std::unique_ptr<SwsContext, SwsDeleter>;
using CodecParametersPtr = std::unique_ptr<AVCodecParameters, CodecParametersDeleter>;

inline FramePtr makeFrame() { return FramePtr(av_frame_alloc()); }
inline PacketPtr makePacket() { return PacketPtr(av_packet_alloc()); }

// "what: FFmpeg's text for code"
std::string ffmpegErrorText(const char* what, int code);
inline MediaError ffmpegError(MediaErrorCode kind, const char* what, int code) { return { kind, ffmpegErrorText(what, code) }; }

// FFmpeg logs to stderr by default; the engine reports through its results instead, so only
// fatal messages are kept. Called once by every entry point (cheap after the first call).
void quietFFmpegLogging();

} // namespace media
