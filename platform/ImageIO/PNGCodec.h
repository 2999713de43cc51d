#pragma once
// PNG through libpng.
//
// Encoding: a premultiplied image (CGImageAlphaInfo::PremultipliedLast) is written as 8-bit RGBA
// with straight alpha, as PNG stores it: each colour is divided by its alpha and rounded; a fully
// transparent pixel is written as 0, 0, 0, 0, and a colour byte above its alpha (not a valid
// premultiplied value) is clamped to 255. Decoding such a file gives back exactly the bytes that
// were encoded. An opaque image (NoneSkipLast) is written as 8-bit RGB. Not interlaced.
//
// Decoding accepts every colour type and bit depth: palette (with or without transparency),
// grey, grey with alpha, RGB and RGBA, 1 to 16 bits, interlaced or not. The result is 8-bit RGBA,
// premultiplied (PremultipliedLast) when the file has an alpha channel or a transparency chunk,
// opaque (NoneSkipLast, fourth byte 255) otherwise. 16-bit samples are scaled to 8 bits with
// rounding. Gamma and colour-profile chunks are not applied: the samples are taken as stored.
// A file that ends early, fails a checksum of a critical chunk, or lacks its end chunk is
// damaged; no partial image is returned.
//
// Any thread may call these; no state is shared between calls.
#include <ImageIO/DecodeOptions.h>
#include <ImageIO/ImageResult.h>

#include <CoreGraphics/CGImage.h>

#include <cstdint>
#include <span>
#include <vector>

namespace imageio {

struct PNGEncodeOptions {
    int compressionLevel = 6; // zlib's 0 (store) ... 9 (smallest); values outside are clamped
};

ImageResult<std::vector<std::uint8_t>> encodePNG(const CGImage& image, const PNGEncodeOptions& options = {});

ImageResult<DecodedImage> decodePNG(std::span<const std::uint8_t> bytes, const DecodeOptions& options = {});

} // namespace imageio
