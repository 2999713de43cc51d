#pragma once
// Recognising an image format from its first bytes alone; names and extensions are not trusted.
// JPEG: the SOI marker followed by the start of another marker (FF D8 FF).
// PNG: the eight-byte PNG signature.
// Sniffing looks at the signature only: a recognised prefix says nothing about whether the rest
// of the file decodes.
#include <cstdint>
#include <span>

namespace imageio {

enum class ImageFormat { unknown, jpeg, png };

ImageFormat sniffImageFormat(std::span<const std::uint8_t> bytes);

// "jpeg", "png" or "unknown".
const char* imageFormatName(ImageFormat format);

} // namespace imageio
