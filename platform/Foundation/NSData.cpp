/*
 * Moves whole files between device paths and immutable byte buffers. Every read ends in
 * dataWithContentsOfFileUpTo and every write in the writeToFile that takes options; the other
 * forms only fill in defaults or unwrap a file URL. Both check the path with mapPath first, then
 * turn an errno value from the FileIO helpers into an NSError.
 */
#include <Foundation/NSData.h>

#include "FileIO.h"

#include <cerrno>

using namespace Foundation::detail;

Ref<NSData> NSData::dataWithBytes(const void* bytes, size_t length)
{
    auto* begin = static_cast<const std::uint8_t*>(bytes);
    // A zero length never touches the pointer, so null with length 0 gives empty data.
    return make<NSData>(length ? PlistData(begin, begin + length) : PlistData {});
}

Ref<NSData> NSData::dataWithString(std::string_view text)
{
    return dataWithBytes(text.data(), text.size());
}

Ref<NSData> NSData::dataWithContentsOfFile(std::string_view path)
{
    return dataWithContentsOfFile(path, 0, nullptr);
}

Ref<NSData> NSData::dataWithContentsOfFile(std::string_view path, unsigned long, Ref<NSError>* error)
{
    return dataWithContentsOfFileUpTo(path, maximumReadLength, error);
}

Ref<NSData> NSData::dataWithContentsOfFileUpTo(std::string_view path, std::uint64_t maxLength, Ref<NSError>* error)
{
    // Called for its check and its error alone; the mapped path is dropped because readDeviceFile
    // takes the device path.
    if (!mapPath(path, error, false))
        return nullptr;
    PlistData bytes;
    if (int err = readDeviceFile(path, bytes, maxLength)) {
        setError(error, fileError(err, path, false));
        return nullptr;
    }
    return make<NSData>(std::move(bytes));
}

Ref<NSData> NSData::dataWithContentsOfURL(const Ref<NSURL>& url)
{
    return dataWithContentsOfURL(url, 0, nullptr);
}

Ref<NSData> NSData::dataWithContentsOfURL(const Ref<NSURL>& url, unsigned long options, Ref<NSError>* error)
{
    if (!url || !url->isFileURL()) {
        setError(error, make<NSError>(NSCocoaErrorDomain, NSFileReadUnknownError));
        return nullptr;
    }
    return dataWithContentsOfFile(url->path(), options, error);
}

bool NSData::writeToFile(std::string_view path, bool atomically) const
{
    // Only the atomic bit can be set here, so this form replaces an existing file.
    return writeToFile(path, atomically ? NSDataWritingAtomic : 0, nullptr);
}

bool NSData::writeToFile(std::string_view path, unsigned long options, Ref<NSError>* error) const
{
    if (!mapPath(path, error, true))
        return false;
    // Each masked bit becomes a bool: options 3 writes atomically and refuses an existing target,
    // options 2 refuses one but writes in place.
    int err = writeDeviceFile(path, m_bytes.data(), m_bytes.size(), options & NSDataWritingAtomic,
        options & NSDataWritingWithoutOverwriting);
    if (err) {
        setError(error, fileError(err, path, true));
        return false;
    }
    return true;
}

bool NSData::writeToURL(const Ref<NSURL>& url, bool atomically) const
{
    return writeToURL(url, atomically ? NSDataWritingAtomic : 0, nullptr);
}

bool NSData::writeToURL(const Ref<NSURL>& url, unsigned long options, Ref<NSError>* error) const
{
    if (!url || !url->isFileURL()) {
        setError(error, make<NSError>(NSCocoaErrorDomain, NSFileWriteUnknownError));
        return false;
    }
    return writeToFile(url->path(), options, error);
}

bool NSData::isEqual(const NSObject* other) const
{
    // The cast gives null for a null object or another class, and both compare unequal.
    auto* data = dynamic_cast<const NSData*>(other);
    return data && data->m_bytes == m_bytes;
}
