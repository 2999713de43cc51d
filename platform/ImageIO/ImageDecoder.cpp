/*
 * Routes image bytes to a codec by their signature, and lets a file on disk take the same route
 * once it has been read into memory. The file variant adds only its own open and read failures.
 * Pixel limits, orientation and pooling are left to the codec, which receives the options
 * unchanged.
 */
#include <ImageIO/ImageDecoder.h>

#include <ImageIO/JPEGCodec.h>
#include <ImageIO/PNGCodec.h>

#include <cstdio>
#include <vector>

namespace imageio {

ImageResult<DecodedImage> decodeImage(std::span<const std::uint8_t> bytes, const DecodeOptions& options)
{
    // Tested before sniffing, which would report zero bytes as an unknown format.
    if (bytes.empty())
        return ImageError { ImageErrorCode::empty, "no image data (zero bytes)" };
    switch (sniffImageFormat(bytes)) {
    case ImageFormat::jpeg: return decodeJPEG(bytes, options);
    case ImageFormat::png: return decodePNG(bytes, options);
    case ImageFormat::unknown: break;
    }
    return ImageError { ImageErrorCode::unknownFormat, "image data is neither JPEG nor PNG" };
}

ImageResult<DecodedImage> decodeImageFile(const std::filesystem::path& file, const DecodeOptions& options)
{
    // stdio rather than streams: a read error is a return value here, never an exception.
    std::FILE* stream = std::fopen(file.c_str(), "rb");
    if (!stream)
        return ImageError { ImageErrorCode::fileSystem, "cannot open image file " + file.string() };
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[64 * 1024];
    std::size_t count;
    // fread gives 0 both at the end of the file and on an error, so ferror has to tell them apart
    // afterwards, while the stream is still open.
    while ((count = std::fread(chunk, 1, sizeof chunk, stream)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + count);
    bool failed = std::ferror(stream) != 0;
    std::fclose(stream);
    if (failed)
        return ImageError { ImageErrorCode::fileSystem, "cannot read image file " + file.string() };
    return decodeImage(bytes, options);
}

} // namespace imageio
