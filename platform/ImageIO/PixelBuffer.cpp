#include <ImageIO/PixelBuffer.h>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace imageio::detail {

namespace {

constexpr std::size_t hugePage = std::size_t(2) << 20;

void adviseHugePages([[maybe_unused]] std::uint8_t* start, [[maybe_unused]] std::size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // Only whole huge pages inside the allocation; a failure is only a missed optimisation.
    auto begin = (reinterpret_cast<std::uintptr_t>(start) + hugePage - 1) & ~(hugePage - 1);
    auto end = (reinterpret_cast<std::uintptr_t>(start) + bytes) & ~(hugePage - 1);
    if (end > begin)
        (void)madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#endif
}

} // namespace

std::vector<std::uint8_t> allocatePixels(std::size_t bytes)
{
    std::vector<std::uint8_t> pixels;
    if (bytes >= 2 * hugePage) {
        // reserve() allocates without touching a page; resize() then zero-fills through the advice.
        pixels.reserve(bytes);
        adviseHugePages(pixels.data(), bytes);
    }
    pixels.resize(bytes);
    return pixels;
}

} // namespace imageio::detail
