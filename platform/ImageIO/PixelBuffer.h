#pragma once
// Internal to ImageIO: the zero-filled byte vector a decoder writes a CGImage's pixels into.
//
// A 12-megapixel frame is 48 MB; allocated fresh, it costs more in page faults than libjpeg-turbo
// spends decoding into it. On Linux a buffer of a few megabytes or more is advised to use
// transparent huge pages before it is first touched, which cuts those faults 512-fold where the
// kernel offers them (elsewhere the advice is ignored and nothing changes).
#include <cstddef>
#include <cstdint>
#include <vector>

namespace imageio::detail {

std::vector<std::uint8_t> allocatePixels(std::size_t bytes);

} // namespace imageio::detail
