#pragma once
// An error as the device reports one: a domain, a code and a user-info dictionary. Expected
// failures (a missing file, a full disk, a corrupt property list) come back as an NSError
// through an out-parameter `Ref<NSError>* error` (null = the caller does not want it) next to a
// result the caller must check.
//
// File errors are in NSCocoaErrorDomain with the device's codes; the POSIX error behind one is
// its underlyingError() (NSPOSIXErrorDomain, code = errno). userInfo carries NSFilePath and,
// when given, NSLocalizedDescription.
#include <Foundation/PlistValue.h>
#include <ObjC/NSObject.h>

#include <string>

inline constexpr const char* NSCocoaErrorDomain = "NSCocoaErrorDomain";
inline constexpr const char* NSPOSIXErrorDomain = "NSPOSIXErrorDomain";
inline constexpr const char* NSLocalizedDescriptionKey = "NSLocalizedDescription";
inline constexpr const char* NSFilePathErrorKey = "NSFilePath";

// NSCocoaErrorDomain codes.
enum : long {
    NSFileNoSuchFileError = 4,
    NSFileReadUnknownError = 256,
    NSFileReadNoPermissionError = 257,
    NSFileReadInvalidFileNameError = 258,
    NSFileReadCorruptFileError = 259,
    NSFileReadNoSuchFileError = 260,
    NSFileReadTooLargeError = 263,
    NSFileWriteUnknownError = 512,
    NSFileWriteNoPermissionError = 513,
    NSFileWriteInvalidFileNameError = 514,
    NSFileWriteFileExistsError = 516,
    NSFileWriteOutOfSpaceError = 640,
    NSPropertyListReadCorruptError = 3840,
    NSPropertyListWriteInvalidError = 3852,
};

class NSError : public NSObject {
public:
    OBJC_CLASS(NSError, NSObject)

    NSError(std::string domain, long code, PlistDictionary userInfo = {}, Ref<NSError> underlying = nullptr);
    static Ref<NSError> errorWithDomain(std::string domain, long code, PlistDictionary userInfo = {});

    const std::string& domain() const { return m_domain; }
    long code() const { return m_code; }
    const PlistDictionary& userInfo() const { return m_userInfo; }
    const Ref<NSError>& underlyingError() const { return m_underlying; }
    // NSLocalizedDescription when given; otherwise a sentence naming the domain, the code and,
    // for file errors, the file and the POSIX reason.
    std::string localizedDescription() const;
    std::string description() const override;

private:
    std::string m_domain;
    long m_code;
    PlistDictionary m_userInfo;
    Ref<NSError> m_underlying;
};

// Stores `error` through `out` when the caller asked for it.
inline void setError(Ref<NSError>* out, Ref<NSError> error)
{
    if (out)
        *out = std::move(error);
}
