// The property-list reader on any bytes: a value or an error, never a crash or a hang; and a
// value it reads writes back (XML and binary) to bytes that read back to the same bytes.
#include <Foundation/NSPropertyListSerialization.h>

#include <cstdlib>

namespace {

std::string bytesOf(const Ref<NSData>& data)
{
    return data ? std::string(reinterpret_cast<const char*>(data->bytes()), data->length()) : std::string();
}

void roundTrip(const PlistValue& value, NSPropertyListFormat format)
{
    auto first = NSPropertyListSerialization::dataWithPropertyList(value, format, nullptr);
    if (!first)
        return; // e.g. a date outside what the format spells
    auto again = NSPropertyListSerialization::propertyListWithData(first, nullptr, nullptr);
    if (!again)
        std::abort(); // what was written must read
    auto second = NSPropertyListSerialization::dataWithPropertyList(*again, format, nullptr);
    if (bytesOf(first) != bytesOf(second))
        std::abort(); // a rewrite changed a value
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    auto value = NSPropertyListSerialization::propertyListWithBytes(data, size, nullptr, nullptr);
    if (value) {
        roundTrip(*value, NSPropertyListXMLFormat_v1_0);
        roundTrip(*value, NSPropertyListBinaryFormat_v1_0);
    }
    return 0;
}
