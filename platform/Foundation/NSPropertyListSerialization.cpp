/*
 * Converts property lists to and from bytes, choosing between the XML and binary codecs and
 * turning their failure texts into NSError objects. Reading passes from the NSData form to the
 * byte form, which picks the codec from the content. Writing picks it from the requested format.
 */
#include <Foundation/NSPropertyListSerialization.h>

#include "PlistCodec.h"

namespace {

Ref<NSError> corrupt(const char* reason)
{
    return make<NSError>(NSCocoaErrorDomain, NSPropertyListReadCorruptError,
        PlistDictionary { { NSLocalizedDescriptionKey, std::string("The data couldn’t be read because it isn’t in the correct format: ") + reason } });
}

} // namespace

std::optional<PlistValue> NSPropertyListSerialization::propertyListWithData(const Ref<NSData>& data, NSPropertyListFormat* format, Ref<NSError>* error)
{
    if (!data) {
        setError(error, corrupt("no data"));
        return std::nullopt;
    }
    return propertyListWithBytes(data->bytes(), data->length(), format, error);
}

std::optional<PlistValue> NSPropertyListSerialization::propertyListWithBytes(const std::uint8_t* bytes, size_t length, NSPropertyListFormat* format, Ref<NSError>* error)
{
    using namespace Foundation::detail;
    if (!bytes || length == 0) {
        setError(error, corrupt("empty"));
        return std::nullopt;
    }
    const bool binary = isBinaryPlist(bytes, length);
    // Anything not recognised as binary goes to the XML reader; there is no third outcome.
    PlistReadResult result = binary ? readBinaryPlist(bytes, length) : readXMLPlist(bytes, length);
    if (!result.value) {
        setError(error, corrupt(result.failure ? result.failure : "unreadable"));
        return std::nullopt;
    }
    // Written only after a successful read, so on failure the caller's variable keeps its old
    // value.
    if (format)
        *format = binary ? NSPropertyListBinaryFormat_v1_0 : NSPropertyListXMLFormat_v1_0;
    return std::move(result.value);
}

Ref<NSData> NSPropertyListSerialization::dataWithPropertyList(const PlistValue& value, NSPropertyListFormat format, Ref<NSError>* error)
{
    using namespace Foundation::detail;
    std::string out;
    // The writers return null on success and a reason otherwise. Each format value other than the
    // binary one selects XML.
    const char* failure = format == NSPropertyListBinaryFormat_v1_0 ? writeBinaryPlist(value, out) : writeXMLPlist(value, out);
    if (failure) {
        setError(error, make<NSError>(NSCocoaErrorDomain, NSPropertyListWriteInvalidError,
            PlistDictionary { { NSLocalizedDescriptionKey, std::string("The property list cannot be written: ") + failure } }));
        return nullptr;
    }
    return NSData::dataWithBytes(out.data(), out.size());
}
