/*
 * Gives error codes their names and joins a name with its message for diagnostics.
 */
#include <AVFoundation/media/MediaResult.h>

const char* mediaErrorCodeName(MediaErrorCode code)
{
    // There is no default case, so compilers can warn when a new code lacks a name; values outside
    // the enum reach the final return.
    switch (code) {
    case MediaErrorCode::CannotOpen: return "CannotOpen";
    case MediaErrorCode::NotAMovie: return "NotAMovie";
    case MediaErrorCode::NoVideoTrack: return "NoVideoTrack";
    case MediaErrorCode::InvalidArgument: return "InvalidArgument";
    case MediaErrorCode::Codec: return "Codec";
    case MediaErrorCode::WriteFailed: return "WriteFailed";
    case MediaErrorCode::Timeout: return "Timeout";
    case MediaErrorCode::EndOfStream: return "EndOfStream";
    case MediaErrorCode::Cancelled: return "Cancelled";
    case MediaErrorCode::TooLong: return "TooLong";
    }
    return "Unknown";
}

std::string MediaError::description() const
{
    std::string text = mediaErrorCodeName(code);
    // An empty message leaves just the name, without a dangling colon.
    if (!message.empty())
        text += ": " + message;
    return text;
}
