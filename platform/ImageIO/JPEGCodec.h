#pragma once
// JPEG through libjpeg-turbo.
//
// Encoding reads the CGImage's rows in place. JPEG has no alpha: the R, G, B bytes are written as
// they are and the fourth byte is dropped. For a premultiplied image those bytes already are the
// colour composited over black, so a translucent pixel comes out darker and a fully transparent
// one black, the same as flattening the image onto a black background first.
//
// Decoding gives an opaque image (CGImageAlphaInfo::NoneSkipLast, fourth byte 255) of the file's
// stored size, or of the scaled size DecodeOptions::minimumSize asks for; the pixels are never
// rotated. Greyscale files decode to equal R, G, B. CMYK files
// are refused as unsupported. A file that libjpeg only warns about (truncated data, extraneous
// bytes) is treated as damaged: the whole image or an error, never a partly grey picture.
//
// Any thread may call these; each thread keeps its own codec handles.
#include <ImageIO/DecodeOptions.h>
#include <ImageIO/ImageResult.h>

#include <CoreGraphics/CGImage.h>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace imageio {

enum class ChromaSubsampling {
    automatic, // 4:2:0 below quality 100 (what the phone's camera writes), 4:4:4 at 100
    s444,      // full colour resolution
    s422,      // colour halved horizontally
    s420,      // colour halved both ways
};

struct JPEGEncodeOptions {
    int quality = 90; // 1 (smallest) ... 100 (best); values outside are clamped
    ChromaSubsampling subsampling = ChromaSubsampling::automatic;
    // Written as an EXIF Orientation tag when present; no EXIF segment otherwise.
    std::optional<CGImagePropertyOrientation> orientation = std::nullopt;
};

// UIKit's compression quality, 0.0 (most compressed) ... 1.0 (best), as the 1...100 scale:
// rounded to the nearest step and clamped; NaN counts as 0.0.
int jpegQualityFromCompression(double compressionQuality);

// The subsampling `automatic` resolves to for a quality.
ChromaSubsampling resolvedSubsampling(ChromaSubsampling requested, int quality);

// Fails with invalidImage for an image wider or taller than 65500 pixels (libjpeg's limit).
ImageResult<std::vector<std::uint8_t>> encodeJPEG(const CGImage& image, const JPEGEncodeOptions& options = {});
// UIImageJPEGRepresentation's form: compression quality 0.0 ... 1.0 (named apart from encodeJPEG
// so that an integer quality can never be taken for this scale).
ImageResult<std::vector<std::uint8_t>> jpegRepresentation(const CGImage& image, double compressionQuality);

ImageResult<DecodedImage> decodeJPEG(std::span<const std::uint8_t> bytes, const DecodeOptions& options = {});

} // namespace imageio
