/*
 * Gives each error code a fixed name.
 */
#include <ImageIO/ImageResult.h>

namespace imageio {

const char* imageErrorCodeName(ImageErrorCode code)
{
    // There is no default case, so a compiler that warns about unhandled enumerators can point out
    // a code added without a name. A value outside the enum reaches the last return.
    switch (code) {
    case ImageErrorCode::empty: return "empty";
    case ImageErrorCode::unknownFormat: return "unknownFormat";
    case ImageErrorCode::malformed: return "malformed";
    case ImageErrorCode::tooLarge: return "tooLarge";
    case ImageErrorCode::unsupported: return "unsupported";
    case ImageErrorCode::invalidImage: return "invalidImage";
    case ImageErrorCode::codecFailure: return "codecFailure";
    case ImageErrorCode::fileSystem: return "fileSystem";
    }
    return "unknown";
}

} // namespace imageio
