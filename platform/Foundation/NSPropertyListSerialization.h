#pragma once
// Property lists to and from bytes, through libplist. Reads XML and binary ("bplist00") lists;
// writes XML (the device's file format for settings) or binary.
//
// A read that cannot produce a value - empty, truncated, corrupt, nested deeper than 512
// levels, or of a type a property list cannot hold - gives nothing and an
// NSPropertyListReadCorruptError; it never stops the process. Dates keep whole seconds in XML
// (the format's precision); binary lists keep microseconds. Integers are 64-bit signed.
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
    // Null (with NSPropertyListWriteInvalidError) for a string holding a NUL character, which
    // the file formats cannot carry.
    static Ref<NSData> dataWithPropertyList(const PlistValue& value, NSPropertyListFormat format, Ref<NSError>* error);
};
