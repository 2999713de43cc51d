/*
 * Turns an error code into a short fixed title and wraps it in an NSError of the AVFoundation
 * domain. Several codes share a title, so code that must tell errors apart should compare the
 * code, not the description.
 */
#include <AVFoundation/AVError.h>

const char* AVErrorDescription(long code)
{
    switch (code) {
    case AVErrorSessionNotRunning:
        return "Cannot Record";
    case AVErrorNoDataCaptured:
        return "Cannot Record";
    case AVErrorDiskFull:
        return "Not Enough Storage";
    case AVErrorDeviceNotConnected:
        return "Cannot Record";
    case AVErrorDeviceLockedForConfigurationByAnotherProcess:
        return "Device Is Locked";
    case AVErrorExportFailed:
        return "Cannot Complete Export";
    case AVErrorDecodeFailed:
        return "Cannot Decode";
    case AVErrorInvalidSourceMedia:
        return "Cannot Open";
    case AVErrorFileAlreadyExists:
        return "Cannot Save";
    case AVErrorFileFormatNotRecognized:
        return "Cannot Open";
    case AVErrorNoImageAtTime:
        return "Cannot Open";
    case AVErrorOperationNotSupportedForAsset:
        return "Operation Not Supported";
    case AVErrorInvalidVideoComposition:
        return "Operation Stopped";
    case AVErrorApplicationIsNotAuthorizedToUseDevice:
        return "Not Authorized";
    case AVErrorOperationNotAllowed:
        return "Operation Not Allowed";
    // AVErrorUnknown has no case of its own and ends here with every unlisted code, so the result
    // is never null and can be made into a std::string.
    default:
        return "The operation could not be completed";
    }
}

Ref<NSError> AVErrorMake(long code, std::string reason, Ref<NSError> underlying)
{
    PlistDictionary info;
    info[NSLocalizedDescriptionKey] = std::string(AVErrorDescription(code));
    // An empty reason leaves the key out, so a reader finds no entry instead of a blank one.
    if (!reason.empty())
        info[NSLocalizedFailureReasonErrorKey] = std::move(reason);
    return make<NSError>(AVFoundationErrorDomain, code, std::move(info), std::move(underlying));
}
