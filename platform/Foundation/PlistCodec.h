#pragma once
// Private to Foundation: the property-list readers and writers behind
// NSPropertyListSerialization, written for input from anywhere.
//
// Bounds, checked before any value is built below them:
//  - nesting: at most `maxNesting` containers deep. The XML reader keeps its open containers
//    on a heap stack; the binary reader descends only after the depth check; the writers
//    refuse a deeper value. Freeing a value read here therefore recurses at most that deep.
//  - size: a binary list's references may share objects, so the values it expands to are
//    capped at one per input byte (a list without sharing never comes near that).
// Failures carry a short reason for the error message; nothing is thrown.
#include <Foundation/PlistValue.h>

#include <cstdint>
#include <optional>
#include <string>

namespace Foundation::detail {

constexpr int maxNesting = 512;

struct PlistReadResult {
    std::optional<PlistValue> value;
    const char* failure = nullptr;
};

bool isBinaryPlist(const std::uint8_t* bytes, size_t length);
PlistReadResult readXMLPlist(const std::uint8_t* bytes, size_t length);
PlistReadResult readBinaryPlist(const std::uint8_t* bytes, size_t length);

// Null `failure` on success. XML keeps every value exactly: integers above INT64_MAX, strings
// with any byte (control characters as character references), dates with their fractions.
const char* writeXMLPlist(const PlistValue& value, std::string& out);
const char* writeBinaryPlist(const PlistValue& value, std::string& out);

} // namespace Foundation::detail
