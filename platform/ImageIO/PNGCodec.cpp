/*
 * Converts PNG data to 8-bit, four-byte pixels and back through libpng. Decoding checks the
 * header's size, lets libpng's transforms bring the colour types to one row layout, then
 * premultiplies in a separate pass if the file has transparency. Encoding undoes the
 * premultiplication row by row, or writes plain RGB for an opaque image. A context on the public
 * function's stack links that function, the setjmp function and the callbacks. The public function
 * also owns the libpng structs and destroys them whether the run succeeded or not.
 */
#include <ImageIO/PNGCodec.h>

#include <ImageIO/PixelBuffer.h>
#include <ImageIO/PremultipliedAlpha.h>

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>

// libpng reports errors by longjmp back to the setjmp of the function that drives it. To keep that
// well defined in C++, each setjmp lives in a small non-inlined function whose frame holds no
// object with a destructor, and every value that must survive the jump (buffers, the message)
// lives in a context owned by the caller and reached through a pointer. The callbacks called from
// inside libpng hold no such objects either.

namespace imageio {

namespace {

constexpr png_uint_32 maxPNGDimension = 0x7fffffff; // PNG's own limit

// Copies the text, cut to 255 characters, because libpng may have built it in a frame that the
// jump discards.
void storeMessage(char (&target)[256], const char* message)
{
    std::snprintf(target, sizeof target, "%s", message ? message : "unknown libpng error");
}

// ---- reading --------------------------------------------------------------------------------

struct ReadContext {
    std::span<const std::uint8_t> input;
    // Bytes already handed to libpng. It does not pass input.size(), so the subtraction in
    // readBytes cannot wrap.
    std::size_t offset = 0;
    std::size_t maxPixels = 0;
    char message[256] = "";
    // Stays malformed for errors libpng raises; tooManyPixels changes it to tooLarge.
    ImageErrorCode failure = ImageErrorCode::malformed;
    std::size_t width = 0;
    std::size_t height = 0;
    bool hasAlpha = false;
    std::vector<std::uint8_t> pixels;
    // One pointer per row into `pixels`, valid only while that vector is not reallocated.
    std::vector<png_bytep> rows;
};

// libpng does not allow its error callback to return, so this leaves by the jump; during readPNG
// that lands in its setjmp, which returns false.
[[noreturn]] void readError(png_structp png, png_const_charp message)
{
    auto* context = static_cast<ReadContext*>(png_get_error_ptr(png));
    storeMessage(context->message, message);
    png_longjmp(png, 1);
}

// Takes the place of libpng's default handler, which prints to stderr. Decoding or encoding goes
// on after a warning.
void ignoreWarning(png_structp, png_const_charp) { }

void readBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* context = static_cast<ReadContext*>(png_get_io_ptr(png));
    // libpng has no notion of a short read: it gets all `length` bytes or an error. png_error does
    // not return, so the copy runs only when enough input is left.
    if (context->input.size() - context->offset < length)
        png_error(png, "PNG data ends early (truncated)");
    std::memcpy(data, context->input.data() + context->offset, length);
    context->offset += length;
}

bool tooManyPixels(ReadContext* context, std::size_t width, std::size_t height)
{
    // Dividing avoids forming the product: with a limit of 100,000,000 and a width of 20,000,
    // heights up to 5,000 pass. A zero side also passes and is left for libpng to reject.
    if (width == 0 || height <= context->maxPixels / width) // no overflow for 32-bit sides
        return false;
    context->failure = ImageErrorCode::tooLarge;
    std::snprintf(context->message, sizeof context->message, "PNG of %zu x %zu pixels exceeds the limit of %zu pixels",
        width, height, context->maxPixels);
    return true;
}

[[gnu::noinline]] bool readPNG(png_structp png, png_infop info, ReadContext* context)
{
    // An error in a libpng call below makes setjmp return a second time, now with 1, and the
    // function ends with false.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, nullptr, nullptr, nullptr);
    // The same limit as in headerTooLarge, now on the size libpng parsed, and still ahead of the
    // pixel allocation.
    if (tooManyPixels(context, width, height))
        return false;

    bool transparencyChunk = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    // A tRNS chunk gives transparency to files whose colour type has no alpha channel, such as
    // palette images.
    context->hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) || transparencyChunk;
    // From here the transforms lead to 8-bit RGBA. A 4-bit grey sample 5 without transparency
    // becomes 0x55, then 55 55 55, then 55 55 55 FF.
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (transparencyChunk)
        png_set_tRNS_to_alpha(png);
    // Scales to the closest 8-bit value, where png_set_strip_16 would just drop the low byte.
    if (bitDepth == 16)
        png_set_scale_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    if (!context->hasAlpha)
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    // Has libpng combine the passes of an interlaced file into full rows. It must precede
    // png_read_update_info, which fixes the row layout from the transforms set so far.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // The row pointers below are spaced width * 4 bytes apart, so a longer row would be written
    // over its neighbour and past the end of the last one.
    if (png_get_rowbytes(png, info) != std::size_t(width) * 4)
        png_error(png, "unexpected row layout after conversion to RGBA");

    context->width = width;
    context->height = height;
    context->pixels = detail::allocatePixels(std::size_t(width) * height * 4);
    context->rows.resize(height);
    // Done after `pixels` has its final size, since growing it later would leave these pointers
    // dangling.
    for (std::size_t y = 0; y < height; ++y)
        context->rows[y] = context->pixels.data() + y * std::size_t(width) * 4;
    png_read_image(png, context->rows.data());
    png_read_end(png, nullptr); // to the end chunk: a file cut after its pixel data is damaged too
    return true;
}

// The size in IHDR, read straight from the bytes, so that a header asking for too many pixels is
// reported as such rather than as whatever libpng's own sanity limits say about it.
bool headerTooLarge(ReadContext* context)
{
    auto bytes = context->input;
    // After the 8-byte signature come the chunk length at 8, its type at 12, the width at 16 and
    // the height at 20, so 24 bytes cover all that is read here.
    if (bytes.size() < 24 || std::memcmp(bytes.data() + 12, "IHDR", 4) != 0)
        return false; // libpng reports the damage
    auto be32 = [&](std::size_t at) {
        return std::size_t(bytes[at]) << 24 | std::size_t(bytes[at + 1]) << 16 | std::size_t(bytes[at + 2]) << 8 | bytes[at + 3];
    };
    return tooManyPixels(context, be32(16), be32(20));
}

// ---- writing --------------------------------------------------------------------------------

struct WriteContext {
    const CGImage* image = nullptr;
    int compressionLevel = 6;
    char message[256] = "";
    // Grows as libpng hands over encoded data, and is moved to the caller on success.
    std::vector<std::uint8_t> output;
    std::vector<std::uint8_t> row; // one straight-alpha row
};

[[noreturn]] void writeError(png_structp png, png_const_charp message)
{
    auto* context = static_cast<WriteContext*>(png_get_error_ptr(png));
    storeMessage(context->message, message);
    png_longjmp(png, 1);
}

void writeBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* context = static_cast<WriteContext*>(png_get_io_ptr(png));
    bool failed = false;
    try {
        context->output.insert(context->output.end(), data, data + length);
    } catch (...) {
        failed = true; // an exception must not cross libpng's C frames
    }
    // Raised after the handler has ended, because a jump out of the catch block would skip the
    // clean-up of the caught exception.
    if (failed)
        png_error(png, "out of memory for the PNG output");
}

// The output is in memory, so nothing needs flushing. A null callback would make libpng fall back
// to its stdio version, which takes the io pointer for a FILE*.
void flushBytes(png_structp) { }

[[gnu::noinline]] bool writePNG(png_structp png, png_infop info, WriteContext* context)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    const CGImage& image = *context->image;
    bool opaque = image.alphaInfo() == CGImageAlphaInfo::NoneSkipLast;
    png_set_write_fn(png, context, writeBytes, flushBytes);
    // The limit applies to writing too: libpng checks it when the header is set, so this has to
    // come before png_set_IHDR.
    png_set_user_limits(png, maxPNGDimension, maxPNGDimension);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width()), static_cast<png_uint_32>(image.height()), 8,
        opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
        PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, context->compressionLevel);
    png_write_info(png, info);
    if (opaque) {
        // Follows png_write_info, which settles the colour type and channel count that this call
        // then adapts to four-byte input.
        png_set_filler(png, 0, PNG_FILLER_AFTER); // drop the fourth byte of each pixel
        for (std::size_t y = 0; y < image.height(); ++y)
            png_write_row(png, image.row(y));
    } else {
        for (std::size_t y = 0; y < image.height(); ++y) {
            const std::uint8_t* source = image.row(y);
            std::uint8_t* target = context->row.data();
            for (std::size_t x = 0; x < image.width(); ++x, source += 4, target += 4) {
                // PNG stores colours that are not multiplied by alpha. The conversion goes into
                // the context's row buffer, reused for each row, so the caller's image stays
                // unchanged.
                std::uint8_t alpha = source[3];
                target[0] = detail::unpremultiply(source[0], alpha);
                target[1] = detail::unpremultiply(source[1], alpha);
                target[2] = detail::unpremultiply(source[2], alpha);
                target[3] = alpha;
            }
            png_write_row(png, context->row.data());
        }
    }
    // Writes the end chunk, which decodePNG insists on when it reads a file back.
    png_write_end(png, info);
    return true;
}

} // namespace

ImageResult<DecodedImage> decodePNG(std::span<const std::uint8_t> bytes, const DecodeOptions& options)
{
    if (bytes.empty())
        return ImageError { ImageErrorCode::empty, "no PNG data (zero bytes)" };
    if (sniffImageFormat(bytes) != ImageFormat::png)
        return ImageError { ImageErrorCode::malformed, "not PNG data (no PNG signature)" };

    ReadContext context;
    context.input = bytes;
    context.maxPixels = options.maxPixels;
    if (headerTooLarge(&context))
        return ImageError { context.failure, context.message };

    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &context, readError, ignoreWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        // No info struct can exist in this branch: either it failed itself or there was no png to
        // create it from.
        png_destroy_read_struct(png ? &png : nullptr, nullptr, nullptr);
        return ImageError { ImageErrorCode::codecFailure, "cannot create a PNG decoder" };
    }
    png_set_read_fn(png, &context, readBytes);
    // libpng's default limit is a million pixels a side; raising it leaves maxPixels to decide, so
    // a long, thin image can still be decoded.
    png_set_user_limits(png, maxPNGDimension, maxPNGDimension);
    png_set_chunk_malloc_max(png, 16 * 1024 * 1024); // text and profile chunks; pixel rows are ours
    bool ok = readPNG(png, info, &context);
    // Reached on success and failure alike, as readPNG returns normally in both cases. The pixels
    // and the message belong to the context and outlive the structs.
    png_destroy_read_struct(&png, &info, nullptr);
    if (!ok)
        return ImageError { context.failure, std::string("PNG: ") + context.message };

    if (context.hasAlpha) {
        for (std::size_t i = 0; i < context.pixels.size(); i += 4) {
            std::uint8_t alpha = context.pixels[i + 3];
            // Multiplying by full alpha changes nothing, so opaque pixels are left as they are.
            if (alpha == 255)
                continue;
            context.pixels[i] = detail::premultiply(context.pixels[i], alpha);
            context.pixels[i + 1] = detail::premultiply(context.pixels[i + 1], alpha);
            context.pixels[i + 2] = detail::premultiply(context.pixels[i + 2], alpha);
        }
    }
    DecodedImage decoded;
    // The file's kind decides, not its pixels: an alpha channel gives PremultipliedLast even if
    // each pixel is opaque.
    decoded.image = CGImage::create(context.width, context.height, std::move(context.pixels),
        context.hasAlpha ? CGImageAlphaInfo::PremultipliedLast : CGImageAlphaInfo::NoneSkipLast);
    // The orientation keeps its default, Up; orientationTag is not consulted for PNG.
    decoded.format = ImageFormat::png;
    return decoded;
}

ImageResult<std::vector<std::uint8_t>> encodePNG(const CGImage& image, const PNGEncodeOptions& options)
{
    // Has to come before writePNG casts both sides to 32 bits, which would cut a larger size down
    // without an error.
    if (image.width() > maxPNGDimension || image.height() > maxPNGDimension)
        return ImageError { ImageErrorCode::invalidImage, "PNG cannot hold an image this large" };

    WriteContext context;
    context.image = &image;
    // These are zlib's levels, from 0 for stored to 9 for smallest; a request for 12 becomes 9.
    context.compressionLevel = std::clamp(options.compressionLevel, 0, 9);
    // Opaque rows go to libpng straight from the image and need no buffer.
    if (image.alphaInfo() != CGImageAlphaInfo::NoneSkipLast)
        context.row.resize(image.width() * 4);

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &context, writeError, ignoreWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(png ? &png : nullptr, nullptr);
        return ImageError { ImageErrorCode::codecFailure, "cannot create a PNG encoder" };
    }
    bool ok = writePNG(png, info, &context);
    png_destroy_write_struct(&png, &info);
    if (!ok)
        return ImageError { ImageErrorCode::codecFailure, std::string("PNG encoding failed: ") + context.message };
    // The move is spelled out because a member of a local object is not moved implicitly on
    // return.
    return std::move(context.output);
}

} // namespace imageio
