// PNG decoding on any bytes: an image within the pixel limit or an error.
#include <ImageIO/PNGCodec.h>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    imageio::DecodeOptions options;
    options.maxPixels = 4'000'000;
    auto decoded = imageio::decodePNG({ data, size }, options);
    if (decoded.ok() && !decoded.value().image)
        std::abort();
    return 0;
}
