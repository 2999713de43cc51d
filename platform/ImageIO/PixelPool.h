#pragma once
// Pixel memory for decoded images that is used again once an image is gone. A decoder given a
// pool takes its buffer from there and the image hands it back when its last reference goes, on
// whatever thread that happens: a camera that decodes one 12-megapixel photo after another
// writes into warm pages instead of faulting in and zeroing 48 MB for each.
//
// A taken buffer holds whatever an earlier image left there (or zeros when it is new); the
// decoder writes every byte before the image is seen. The pool keeps at most `capacity` idle
// buffers; the rest are freed. Buffers of another size than the one asked for are freed when
// taken past, so a pool follows a change of picture size. The pool may go before the images it
// handed out: their buffers are then freed. Any thread.
#include <CoreGraphics/CGImage.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace imageio {

class PixelPool {
public:
    static std::shared_ptr<PixelPool> make(std::size_t capacity = 2);

    // A buffer of exactly `bytes` bytes, reused when one is idle.
    std::unique_ptr<std::vector<std::uint8_t>> take(std::size_t bytes);
    // Shares `buffer` as an image's pixels; it comes back here when the last sharer lets go.
    CGImage::Pixels share(std::unique_ptr<std::vector<std::uint8_t>> buffer);
    // Hands back a buffer that no image was made from (a decode that failed).
    void giveBack(std::unique_ptr<std::vector<std::uint8_t>> buffer);

    std::size_t idleCount() const;

private:
    explicit PixelPool(std::size_t capacity);

    struct Shared;
    std::shared_ptr<Shared> m_shared;
};

} // namespace imageio
