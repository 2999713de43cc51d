/*
 * Turns FFmpeg error codes into readable text and lowers its process-wide log level once, through
 * a thread-safe static initialiser.
 */
#include <AVFoundation/media/FFmpeg.h>

namespace media {

std::string ffmpegErrorText(const char* what, int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return std::string(what) + ": " + text;
}

void quietFFmpegLogging()
{
    static const bool done = [] {
        av_log_set_level(AV_LOG_FATAL);
        return true;
    }();
    (void)done;
}

} // namespace media
