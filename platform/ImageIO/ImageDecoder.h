#pragma once
// Decoding an image whose format is not known in advance: the bytes are sniffed and handed to the
// JPEG or PNG codec (see JPEGCodec.h and PNGCodec.h for what each gives back). Bytes of any other
// kind fail with unknownFormat, zero bytes with empty.
#include <ImageIO/DecodeOptions.h>
#include <ImageIO/ImageResult.h>

#include <cstdint>
#include <filesystem>
#include <span>

namespace imageio {

ImageResult<DecodedImage> decodeImage(std::span<const std::uint8_t> bytes, const DecodeOptions& options = {});

// Reads a host file whole, then decodes it as above. A file that cannot be opened or read fails
// with fileSystem. The path is the caller's: device paths are resolved by Foundation, not here.
ImageResult<DecodedImage> decodeImageFile(const std::filesystem::path& file, const DecodeOptions& options = {});

} // namespace imageio
