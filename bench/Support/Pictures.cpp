/*
 * Computes each pixel from its coordinates alone, so the same size gives the same picture in every
 * run.
 */
#include "Pictures.h"

#include <cstdint>
#include <vector>

namespace bench {

CGImageRef detailedPicture(int width, int height)
{
    std::vector<std::uint8_t> rgba(std::size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            auto* p = &rgba[(std::size_t(y) * width + x) * 4];
            // Integer division: at width 1080 the last column gets 1079 * 255 / 1080 = 254.
            p[0] = std::uint8_t(x * 255 / width);
            p[1] = std::uint8_t(y * 255 / height);
            p[2] = std::uint8_t((x ^ y) & 0xFF);
            p[3] = 255;
        }
    return CGImage::create(width, height, std::move(rgba));
}

} // namespace bench
