#pragma once
// Private to Foundation: the pieces of text coding its readers share: UTF-8 and UTF-16 for the
// property-list and strings-file readers, hexadecimal digits for URLs and UUIDs. Code points
// are not checked here: a reader that meets a lone surrogate decides itself whether to keep it
// or to replace it.
#include <cstdint>
#include <string>

namespace Foundation::detail {

// Appends `codePoint` (at most U+10FFFF) as one to four UTF-8 bytes.
void appendUTF8(std::string& out, std::uint32_t codePoint);

inline bool isHighSurrogate(std::uint32_t unit) { return unit >= 0xd800 && unit < 0xdc00; }
inline bool isLowSurrogate(std::uint32_t unit) { return unit >= 0xdc00 && unit < 0xe000; }
// The code point of a high and a low surrogate.
inline std::uint32_t fromSurrogates(std::uint32_t high, std::uint32_t low) { return 0x10000 + ((high - 0xd800) << 10) + (low - 0xdc00); }

// 0 to 15 for a hexadecimal digit of either case; -1 for any other character.
int hexDigitValue(char c);

} // namespace Foundation::detail
