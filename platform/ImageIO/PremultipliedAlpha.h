#pragma once
// Internal to ImageIO: converting 8-bit colour between straight and premultiplied alpha, both
// rounded to nearest. unpremultiply(premultiply(c, a), a) == c is not promised (information is
// lost at low alpha), but premultiply(unpremultiply(p, a), a) == p for every valid p <= a, which
// is what makes a premultiplied image survive a PNG round trip unchanged.
#include <cstdint>

namespace imageio::detail {

// round(c * a / 255), exact for all 8-bit inputs.
inline std::uint8_t premultiply(std::uint8_t c, std::uint8_t a)
{
    unsigned t = unsigned(c) * a + 128;
    return static_cast<std::uint8_t>((t + (t >> 8)) >> 8);
}

// round(p * 255 / a), clamped to 255; 0 for a == 0.
inline std::uint8_t unpremultiply(std::uint8_t p, std::uint8_t a)
{
    if (a == 0)
        return 0;
    unsigned value = (unsigned(p) * 255 + a / 2) / a;
    return static_cast<std::uint8_t>(value > 255 ? 255 : value);
}

} // namespace imageio::detail
