#pragma once
// Property lists to and from bytes. Reads XML and binary ("bplist00") lists; writes XML (the
// device's file format for settings) or binary.
//
// A read that cannot produce a value - empty, truncated, corrupt, nested deeper than 512
// containers, or of a type a property list cannot hold - gives nothing and an
// NSPropertyListReadCorruptError; it never stops the process, and the nesting is checked
// before anything below it is built, so no input can exhaust the stack.
// Writing and reading back keeps every value exactly: integers from INT64_MIN to UINT64_MAX,
// strings with any byte (NUL and control characters become character references in XML),
// dates with their fractions of a second.
#include <Foundation/NSData.h>
#include <Foundation/NSError.h>
#include <Foundation/PlistValue.h>

#include <cstdint>
#include <optional>

enum NSPropertyListFormat : unsigned long {
    NSPropertyListXMLFormat_v1_0 = 100,
    NSPropertyListBinaryFormat_v1_0 = 200,
};

class NSPropertyListSerialization {
public:
    // `format` (optional) receives the format that was read.
    static std::optional<PlistValue> propertyListWithData(const Ref<NSData>& data, NSPropertyListFormat* format, Ref<NSError>* error);
    static std::optional<PlistValue> propertyListWithBytes(const std::uint8_t* bytes, size_t length, NSPropertyListFormat* format, Ref<NSError>* error);
    // Null (with NSPropertyListWriteInvalidError) for a value nested deeper than a read accepts
    // or a date outside the years 0 to 9999.
    static Ref<NSData> dataWithPropertyList(const PlistValue& value, NSPropertyListFormat format, Ref<NSError>* error);
};
