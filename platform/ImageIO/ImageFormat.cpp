/*
 * Compares the first bytes with two fixed signatures and gives a format its printable name.
 */
#include <ImageIO/ImageFormat.h>

#include <algorithm>
#include <array>

namespace imageio {

ImageFormat sniffImageFormat(std::span<const std::uint8_t> bytes)
{
    static constexpr std::array<std::uint8_t, 3> jpegSignature { 0xFF, 0xD8, 0xFF };
    static constexpr std::array<std::uint8_t, 8> pngSignature { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
    // The size test comes first because std::equal reads as many bytes as the signature has: a
    // two-byte FF D8 is unknown, not read past its end.
    if (bytes.size() >= jpegSignature.size() && std::equal(jpegSignature.begin(), jpegSignature.end(), bytes.begin()))
        return ImageFormat::jpeg;
    if (bytes.size() >= pngSignature.size() && std::equal(pngSignature.begin(), pngSignature.end(), bytes.begin()))
        return ImageFormat::png;
    return ImageFormat::unknown;
}

const char* imageFormatName(ImageFormat format)
{
    switch (format) {
    case ImageFormat::jpeg: return "jpeg";
    case ImageFormat::png: return "png";
    case ImageFormat::unknown: break;
    }
    // Reached for unknown and for a value outside the enum.
    return "unknown";
}

} // namespace imageio
