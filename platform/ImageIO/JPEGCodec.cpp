#include <ImageIO/JPEGCodec.h>

#include <ImageIO/PixelBuffer.h>
#include <ImageIO/PixelPool.h>
#include <ImageIO/TurboJPEGHandles.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <string>

namespace imageio {

namespace {

// libjpeg's own limit (JPEG_MAX_DIMENSION), a little below the 16-bit sizes of the frame header.
constexpr std::size_t maxJPEGDimension = 65500;

struct TJFree {
    void operator()(unsigned char* buffer) const { tjFree(buffer); }
};
using TJBuffer = std::unique_ptr<unsigned char, TJFree>;

int tjSubsampling(ChromaSubsampling subsampling)
{
    switch (subsampling) {
    case ChromaSubsampling::s444: return TJSAMP_444;
    case ChromaSubsampling::s422: return TJSAMP_422;
    case ChromaSubsampling::s420:
    case ChromaSubsampling::automatic: break;
    }
    return TJSAMP_420;
}

ImageError turboError(ImageErrorCode code, const char* what, tjhandle handle)
{
    ImageError error { code, std::string(what) + ": " + tjGetErrorStr2(handle) };
    // A handle that has been through a libjpeg error can be left mid-state and fail the next,
    // valid, file; the next call on this thread starts from a fresh one.
    detail::discardThreadHandle(handle);
    return error;
}

// The encoder's output with the EXIF segment placed after SOI and, when the encoder wrote one,
// the JFIF APP0 segment (JFIF readers expect APP0 first).
std::vector<std::uint8_t> withExif(const unsigned char* jpeg, std::size_t size, const std::vector<std::uint8_t>& exif)
{
    std::size_t split = 2;
    if (size >= 6 && jpeg[2] == 0xFF && jpeg[3] == 0xE0) {
        std::size_t app0 = 2 + (std::size_t(jpeg[4]) << 8 | jpeg[5]);
        if (split + app0 <= size)
            split += app0;
    }
    std::vector<std::uint8_t> data;
    data.reserve(size + exif.size());
    data.insert(data.end(), jpeg, jpeg + split);
    data.insert(data.end(), exif.begin(), exif.end());
    data.insert(data.end(), jpeg + split, jpeg + size);
    return data;
}

// The smallest scaled size libjpeg-turbo offers that still covers `minimum` on both axes (the
// full size when none is smaller).
std::pair<int, int> scaledDecodeSize(int width, int height, CGSize minimum)
{
    int count = 0;
    const tjscalingfactor* factors = tjGetScalingFactors(&count);
    std::pair<int, int> best { width, height };
    for (int i = 0; factors && i < count; ++i) {
        const tjscalingfactor& f = factors[i];
        if (f.num > f.denom)
            continue;
        int w = TJSCALED(width, f);
        int h = TJSCALED(height, f);
        if (w >= minimum.width && h >= minimum.height && std::size_t(w) * h < std::size_t(best.first) * best.second)
            best = { w, h };
    }
    return best;
}

} // namespace

int jpegQualityFromCompression(double compressionQuality)
{
    if (!(compressionQuality > 0.0)) // also NaN
        return 1;
    return static_cast<int>(std::clamp(std::lround(compressionQuality * 100.0), 1L, 100L));
}

ChromaSubsampling resolvedSubsampling(ChromaSubsampling requested, int quality)
{
    if (requested != ChromaSubsampling::automatic)
        return requested;
    return quality >= 100 ? ChromaSubsampling::s444 : ChromaSubsampling::s420;
}

ImageResult<std::vector<std::uint8_t>> encodeJPEG(const CGImage& image, const JPEGEncodeOptions& options)
{
    if (image.width() > maxJPEGDimension || image.height() > maxJPEGDimension)
        return ImageError { ImageErrorCode::invalidImage,
            "JPEG cannot hold " + std::to_string(image.width()) + " x " + std::to_string(image.height()) + " pixels (at most 65500 a side)" };
    if (image.bytesPerRow() > INT_MAX)
        return ImageError { ImageErrorCode::invalidImage, "row stride too large for the JPEG encoder" };
    tjhandle handle = detail::threadCompressor();
    if (!handle)
        return ImageError { ImageErrorCode::codecFailure, "cannot create a JPEG encoder" };

    int width = static_cast<int>(image.width());
    int height = static_cast<int>(image.height());
    int quality = std::clamp(options.quality, 1, 100);
    int subsampling = tjSubsampling(resolvedSubsampling(options.subsampling, quality));

    // The worst-case size up front, so the encoder writes into one buffer and never reallocates;
    // only the pages it writes are touched. Past tjAlloc's int range the encoder grows its own.
    unsigned long capacity = tjBufSize(width, height, subsampling);
    if (capacity == static_cast<unsigned long>(-1))
        return turboError(ImageErrorCode::codecFailure, "cannot size the JPEG output", handle);
    int flags = 0;
    TJBuffer buffer;
    unsigned long size = 0;
    if (capacity <= INT_MAX) {
        buffer.reset(tjAlloc(static_cast<int>(capacity)));
        if (!buffer)
            return ImageError { ImageErrorCode::codecFailure, "cannot allocate the JPEG output" };
        size = capacity;
        flags |= TJFLAG_NOREALLOC;
    }
    unsigned char* out = buffer.release();
    // The fourth byte of each pixel is skipped (TJPF_RGBX): premultiplied R, G, B are the colour
    // over black, and an RGBX image's fourth byte means nothing.
    int status = tjCompress2(handle, image.row(0), width, static_cast<int>(image.bytesPerRow()), height, TJPF_RGBX, &out,
        &size, subsampling, quality, flags);
    buffer.reset(out); // whether or not it failed, the buffer (possibly reallocated) is ours to free
    if (status != 0)
        return turboError(ImageErrorCode::codecFailure, "JPEG encoding failed", handle);

    if (options.orientation)
        return withExif(out, size, exifOrientationSegment(*options.orientation));
    return std::vector<std::uint8_t>(out, out + size);
}

ImageResult<std::vector<std::uint8_t>> jpegRepresentation(const CGImage& image, double compressionQuality)
{
    JPEGEncodeOptions options;
    options.quality = jpegQualityFromCompression(compressionQuality);
    return encodeJPEG(image, options);
}

ImageResult<DecodedImage> decodeJPEG(std::span<const std::uint8_t> bytes, const DecodeOptions& options)
{
    if (bytes.empty())
        return ImageError { ImageErrorCode::empty, "no JPEG data (zero bytes)" };
    if (sniffImageFormat(bytes) != ImageFormat::jpeg)
        return ImageError { ImageErrorCode::malformed, "not JPEG data (no start-of-image marker)" };
    if (bytes.size() > ULONG_MAX)
        return ImageError { ImageErrorCode::tooLarge, "JPEG data too large" };
    tjhandle handle = detail::threadDecompressor();
    if (!handle)
        return ImageError { ImageErrorCode::codecFailure, "cannot create a JPEG decoder" };

    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    if (tjDecompressHeader3(handle, bytes.data(), static_cast<unsigned long>(bytes.size()), &width, &height, &subsampling,
            &colorspace) != 0)
        return turboError(ImageErrorCode::malformed, "damaged JPEG header", handle);
    if (width <= 0 || height <= 0)
        return ImageError { ImageErrorCode::malformed, "JPEG header without a picture size" };
    if (options.minimumSize.width > 0 && options.minimumSize.height > 0) {
        auto [scaledWidth, scaledHeight] = scaledDecodeSize(width, height, options.minimumSize);
        width = scaledWidth;
        height = scaledHeight;
    }
    std::size_t pixelCount = std::size_t(width) * std::size_t(height);
    if (pixelCount > options.maxPixels)
        return ImageError { ImageErrorCode::tooLarge,
            "JPEG of " + std::to_string(width) + " x " + std::to_string(height) + " pixels exceeds the limit of "
                + std::to_string(options.maxPixels) + " pixels" };
    if (colorspace == TJCS_CMYK || colorspace == TJCS_YCCK)
        return ImageError { ImageErrorCode::unsupported, "CMYK JPEG images are not supported" };

    // A pooled buffer is written whole by the decoder before anyone sees it; a fresh one is the
    // zero-filled allocation every decoded image gets.
    std::unique_ptr<std::vector<std::uint8_t>> pixels = options.pixelPool
        ? options.pixelPool->take(pixelCount * 4)
        : std::make_unique<std::vector<std::uint8_t>>(detail::allocatePixels(pixelCount * 4));
    // TJPF_RGBA sets every fourth byte to 255. A warning (truncated data, a corrupt segment) stops
    // the decode instead of handing back grey where the data ran out; the scan limit refuses
    // progressive files built to take minutes to decode.
    if (tjDecompress2(handle, bytes.data(), static_cast<unsigned long>(bytes.size()), pixels->data(), width, width * 4, height,
            TJPF_RGBA, TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS) != 0) {
        if (options.pixelPool)
            options.pixelPool->giveBack(std::move(pixels));
        return turboError(ImageErrorCode::malformed, "damaged JPEG data", handle);
    }

    DecodedImage decoded;
    const std::size_t w = std::size_t(width), h = std::size_t(height);
    decoded.image = options.pixelPool
        ? CGImage::create(w, h, w * 4, options.pixelPool->share(std::move(pixels)), CGImageAlphaInfo::NoneSkipLast)
        : CGImage::create(w, h, std::move(*pixels), CGImageAlphaInfo::NoneSkipLast);
    decoded.format = ImageFormat::jpeg;
    if (options.orientationTag == OrientationTag::read)
        decoded.orientation = readJPEGOrientation(bytes).value_or(CGImagePropertyOrientation::Up);
    return decoded;
}

} // namespace imageio
