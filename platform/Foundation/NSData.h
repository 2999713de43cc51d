#pragma once
// An immutable buffer of bytes, read from and written to device paths or file URLs.
//
// Reads take the whole file. Writes either replace the file in place or, atomically, through a
// temporary file in the same folder that is flushed and renamed over the target; an atomic
// write that fails (a missing or read-only folder, a full disk) leaves the old file intact and
// no temporary file behind. With the disk-full fault on, every write fails with
// NSFileWriteOutOfSpaceError (POSIX ENOSPC) and changes nothing.
#include <Foundation/NSError.h>
#include <Foundation/NSURL.h>
#include <Foundation/PlistValue.h>

#include <cstdint>
#include <string>
#include <string_view>

inline constexpr unsigned long NSDataWritingAtomic = 1UL << 0;
inline constexpr unsigned long NSDataWritingWithoutOverwriting = 1UL << 1;
inline constexpr unsigned long NSDataReadingMappedIfSafe = 1UL << 0;
inline constexpr unsigned long NSDataReadingUncached = 1UL << 1;

class NSData : public NSObject {
public:
    OBJC_CLASS(NSData, NSObject)

    NSData() = default;
    explicit NSData(PlistData bytes) : m_bytes(std::move(bytes)) { }

    static Ref<NSData> dataWithBytes(const void* bytes, size_t length);
    static Ref<NSData> dataWithString(std::string_view text);
    // Null when the file cannot be read (missing, a folder, a refused path, not a regular file,
    // larger than `maximumReadLength`). Reading options are accepted for the device's spelling
    // and change nothing.
    static constexpr std::uint64_t maximumReadLength = std::uint64_t(256) << 20;
    static Ref<NSData> dataWithContentsOfFile(std::string_view path);
    static Ref<NSData> dataWithContentsOfFile(std::string_view path, unsigned long options, Ref<NSError>* error);
    // At most `maxLength` bytes; a longer file fails with NSFileReadTooLargeError before it is read.
    static Ref<NSData> dataWithContentsOfFileUpTo(std::string_view path, std::uint64_t maxLength, Ref<NSError>* error);
    // File URLs only; any other URL fails with NSFileReadUnknownError.
    static Ref<NSData> dataWithContentsOfURL(const Ref<NSURL>& url);
    static Ref<NSData> dataWithContentsOfURL(const Ref<NSURL>& url, unsigned long options, Ref<NSError>* error);

    const std::uint8_t* bytes() const { return m_bytes.data(); }
    size_t length() const { return m_bytes.size(); }
    const PlistData& byteVector() const { return m_bytes; }
    bool isEqualToData(const NSData& other) const { return m_bytes == other.m_bytes; }

    bool writeToFile(std::string_view path, bool atomically) const;
    bool writeToFile(std::string_view path, unsigned long options, Ref<NSError>* error) const;
    bool writeToURL(const Ref<NSURL>& url, bool atomically) const;
    bool writeToURL(const Ref<NSURL>& url, unsigned long options, Ref<NSError>* error) const;

    bool isEqual(const NSObject* other) const override;

private:
    PlistData m_bytes;
};
