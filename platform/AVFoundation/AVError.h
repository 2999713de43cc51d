#pragma once
// The error domain and codes AVFoundation reports, with the device's numbers. Errors of this
// domain carry NSLocalizedDescription (the device's short title, e.g. "Operation Stopped") and
// NSLocalizedFailureReason; a recording error also says in AVErrorRecordingSuccessfullyFinishedKey
// whether the file it leaves is still usable (here: never, a failed file is kept but partial).
#include <Foundation/NSError.h>

#include <string>

inline constexpr const char* AVFoundationErrorDomain = "AVFoundationErrorDomain";
inline constexpr const char* NSLocalizedFailureReasonErrorKey = "NSLocalizedFailureReason";
inline constexpr const char* AVErrorRecordingSuccessfullyFinishedKey = "AVErrorRecordingSuccessfullyFinishedKey";

enum AVErrorCode : long {
    AVErrorUnknown = -11800,
    AVErrorSessionNotRunning = -11803,
    AVErrorNoDataCaptured = -11805,
    AVErrorDiskFull = -11807,
    AVErrorDeviceNotConnected = -11814,
    AVErrorDeviceLockedForConfigurationByAnotherProcess = -11817,
    AVErrorExportFailed = -11820,
    AVErrorDecodeFailed = -11821,
    AVErrorInvalidSourceMedia = -11822,
    AVErrorFileAlreadyExists = -11823,
    AVErrorFileFormatNotRecognized = -11828,
    AVErrorNoImageAtTime = -11832,
    AVErrorOperationNotSupportedForAsset = -11838,
    AVErrorInvalidVideoComposition = -11841,
    AVErrorApplicationIsNotAuthorizedToUseDevice = -11852,
    AVErrorOperationNotAllowed = -11862,
};

// An AVFoundationErrorDomain error with the device's description for `code` and `reason` as its
// failure reason (when not empty). `underlying` becomes the underlying error.
Ref<NSError> AVErrorMake(long code, std::string reason = {}, Ref<NSError> underlying = nullptr);
// The device's short description for a code ("Cannot Save", "Operation Stopped", ...).
const char* AVErrorDescription(long code);
