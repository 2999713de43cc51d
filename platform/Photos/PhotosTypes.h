#pragma once
// The Photos framework's small types: authorisation, access levels, media types and the error
// codes its completion handlers report (in PHPhotosErrorDomain, values as on the device).
#include <cstdint>

enum class PHAuthorizationStatus : long {
    NotDetermined = 0, // the user has not been asked yet
    Restricted = 1,    // the device does not allow access (parental controls)
    Denied = 2,        // the user said no
    Authorized = 3,
    Limited = 4,       // read-write access to a selection only
};

enum class PHAccessLevel : long {
    AddOnly = 1,   // may add photos and videos, not read the library
    ReadWrite = 2,
};

enum class PHAssetMediaType : long {
    Unknown = 0,
    Image = 1,
    Video = 2,
    Audio = 3,
};

inline constexpr const char* PHPhotosErrorDomain = "PHPhotosErrorDomain";

enum : long {
    PHPhotosErrorInternalError = -1,  // the library itself failed (its index, its folder)
    PHPhotosErrorInvalidResource = 3302, // a source that is not a readable image or movie
    PHPhotosErrorMissingResource = 3303, // a source file that does not exist
    PHPhotosErrorNotEnoughSpace = 3305,
    PHPhotosErrorAccessRestricted = 3310,
    PHPhotosErrorAccessUserDenied = 3311,
};

using PHImageRequestID = std::int32_t;
inline constexpr PHImageRequestID PHInvalidImageRequestID = 0;
