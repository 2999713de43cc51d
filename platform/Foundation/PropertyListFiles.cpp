/*
 * Reads and writes property lists by path, with the dictionary and array calls as thin layers over
 * PlistFile::read and PlistFile::write. A read goes through the size-limited load, then the
 * parser, then a check of the top-level type; a write serialises first and touches the file last.
 */
#include <Foundation/NSData.h>
#include <Foundation/NSPropertyListSerialization.h>
#include <Foundation/PropertyListFiles.h>

namespace PlistFile {

std::optional<PlistValue> read(std::string_view path, Ref<NSError>* error, std::uint64_t maxBytes)
{
    auto data = NSData::dataWithContentsOfFileUpTo(path, maxBytes, error);
    if (!data)
        return std::nullopt;
    return NSPropertyListSerialization::propertyListWithData(data, nullptr, error);
}

bool write(const PlistValue& value, std::string_view path, bool atomically, Ref<NSError>* error)
{
    auto data = NSPropertyListSerialization::dataWithPropertyList(value, NSPropertyListXMLFormat_v1_0, error);
    // When serialising fails, data is null and the existing file is left alone.
    return data && data->writeToFile(path, atomically ? NSDataWritingAtomic : 0, error);
}

} // namespace PlistFile

namespace {

// Declared ahead because readStore uses it before its definition below.
std::optional<PlistDictionary> dictionaryFrom(std::optional<PlistValue> value, Ref<NSError>* error);

} // namespace

std::optional<PlistDictionary> PlistFile::readStore(std::string_view path, Ref<NSError>* error)
{
    // A local error is needed even when the caller passes none, since its domain and code decide
    // whether the file is merely absent.
    Ref<NSError> failure;
    auto value = read(path, &failure, storeLimit);
    if (!value && failure && failure->domain() == std::string(NSCocoaErrorDomain) && failure->code() == NSFileReadNoSuchFileError)
        return PlistDictionary {};
    // With no value this adds no error of its own, so the reason given by read survives in
    // failure; a top level of another type sets a new one.
    auto dictionary = dictionaryFrom(std::move(value), &failure);
    if (!dictionary && error)
        *error = failure;
    return dictionary;
}

namespace {

std::optional<PlistDictionary> dictionaryFrom(std::optional<PlistValue> value, Ref<NSError>* error)
{
    if (!value)
        return std::nullopt;
    if (auto* dict = value->asDictionary())
        return std::move(*dict);
    setError(error, make<NSError>(NSCocoaErrorDomain, NSPropertyListReadCorruptError,
        PlistDictionary { { NSLocalizedDescriptionKey, std::string("The property list is not a dictionary") } }));
    return std::nullopt;
}

} // namespace

// Missing, oversized, corrupt and non-dictionary files all look the same to the caller here.
std::optional<PlistDictionary> NSDictionary::dictionaryWithContentsOfFile(std::string_view path)
{
    return dictionaryFrom(PlistFile::read(path, nullptr), nullptr);
}

std::optional<PlistDictionary> NSDictionary::dictionaryWithContentsOfURL(const Ref<NSURL>& url, Ref<NSError>* error)
{
    if (!url || !url->isFileURL()) {
        setError(error, make<NSError>(NSCocoaErrorDomain, NSFileReadUnknownError));
        return std::nullopt;
    }
    return dictionaryFrom(PlistFile::read(url->path(), error), error);
}

bool NSDictionary::writeToFile(const PlistDictionary& dictionary, std::string_view path, bool atomically)
{
    return PlistFile::write(PlistValue(dictionary), path, atomically, nullptr);
}

// Unlike writeToFile, this gives no choice and always asks for an atomic write.
bool NSDictionary::writeToURL(const PlistDictionary& dictionary, const Ref<NSURL>& url, Ref<NSError>* error)
{
    if (!url || !url->isFileURL()) {
        setError(error, make<NSError>(NSCocoaErrorDomain, NSFileWriteUnknownError));
        return false;
    }
    return PlistFile::write(PlistValue(dictionary), url->path(), true, error);
}

std::optional<PlistArray> NSArray::arrayWithContentsOfFile(std::string_view path)
{
    auto value = PlistFile::read(path, nullptr);
    if (!value || !value->asArray())
        return std::nullopt;
    // The value is local, so its array can be moved out instead of copied.
    return std::move(*value->asArray());
}

bool NSArray::writeToFile(const PlistArray& array, std::string_view path, bool atomically)
{
    return PlistFile::write(PlistValue(array), path, atomically, nullptr);
}
