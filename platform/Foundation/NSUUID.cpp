/*
 * Fills 16 bytes from a per-thread random engine, or from checked text, and prints them in
 * canonical form. Parsing collects the digits in a local array before any object is made, then
 * overwrites the random bytes of a new one, so parsed text keeps its own version and variant bits.
 */
#include <Foundation/NSUUID.h>

#include "TextCoding.h"

#include <random>

namespace {

using Foundation::detail::hexDigitValue;

std::mt19937_64& generator()
{
    // One per thread, seeded from the system's entropy, so no lock is needed.
    thread_local std::mt19937_64 engine { [] {
        std::random_device device;
        std::seed_seq seed { device(), device(), device(), device() };
        return std::mt19937_64(seed);
    }() };
    return engine;
}

bool isHyphenPosition(size_t i)
{
    return i == 8 || i == 13 || i == 18 || i == 23;
}

} // namespace

NSUUID::NSUUID()
{
    auto& engine = generator();
    for (size_t i = 0; i < 16; i += 8) {
        std::uint64_t word = engine();
        for (size_t j = 0; j < 8; ++j)
            m_bytes[i + j] = static_cast<std::uint8_t>(word >> (8 * j));
    }
    // Keeps the low four random bits: 0xa7 becomes 0x47.
    m_bytes[6] = static_cast<std::uint8_t>((m_bytes[6] & 0x0f) | 0x40); // version 4
    m_bytes[8] = static_cast<std::uint8_t>((m_bytes[8] & 0x3f) | 0x80); // RFC 4122 variant
}

Ref<NSUUID> NSUUID::UUIDWithString(std::string_view text)
{
    if (text.size() != 36)
        return nullptr;
    std::array<std::uint8_t, 16> bytes {};
    size_t nibble = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (isHyphenPosition(i)) {
            if (text[i] != '-')
                return nullptr;
            continue;
        }
        int v = hexDigitValue(text[i]);
        if (v < 0)
            return nullptr;
        // An even nibble fills the high half, the next one the low half: '3' gives 0x30, then 'f'
        // makes it 0x3f.
        bytes[nibble / 2] = static_cast<std::uint8_t>(bytes[nibble / 2] | (nibble % 2 ? v : v << 4));
        ++nibble;
    }
    auto uuid = make<NSUUID>();
    uuid->m_bytes = bytes;
    return uuid;
}

std::string NSUUID::UUIDString() const
{
    static const char* digits = "0123456789ABCDEF";
    std::string text;
    text.reserve(36);
    for (size_t i = 0; i < 16; ++i) {
        // Hyphens go before these bytes, after 8, 12, 16 and 20 digits, which puts them at text
        // positions 8, 13, 18 and 23.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text += '-';
        text += digits[m_bytes[i] >> 4];
        text += digits[m_bytes[i] & 15];
    }
    return text;
}

bool NSUUID::isEqual(const NSObject* other) const
{
    auto* uuid = dynamic_cast<const NSUUID*>(other);
    return uuid && uuid->m_bytes == m_bytes;
}
