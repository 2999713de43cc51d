#pragma once
// An immutable bitmap: 8 bits per component, four components per pixel in memory order
// R, G, B, A, alpha premultiplied ("premultiplied last": the fourth byte is alpha). Opaque
// images carry alpha 255. Rows are `bytesPerRow` apart, top row first.
//
// Images share their pixels: copying a Ref or re-tagging an image never copies or touches the
// bits. The bytes may live in a vector or in a block someone else made (a bitmap context hands
// its own over); either way they are kept alive with the image and never change while it holds
// them. Width or height 0 is not an image: create() refuses it.
#include <ObjC/Ref.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

enum class CGImageAlphaInfo {
    PremultipliedLast = 1, // RGBA, premultiplied
    NoneSkipLast = 5,      // RGBX, the fourth byte ignored (reads as opaque)
};

// An image's bytes and whatever keeps them alive.
class CGImageBytes {
public:
    CGImageBytes(const std::uint8_t* data, std::size_t size, std::shared_ptr<const void> owner)
        : m_data(data)
        , m_size(size)
        , m_owner(std::move(owner))
    {
    }
    const std::uint8_t* data() const { return m_data; }
    std::size_t size() const { return m_size; }
    const std::uint8_t* begin() const { return m_data; }
    const std::uint8_t* end() const { return m_data + m_size; }
    // The bytes as a vector of their own, and compared byte for byte.
    operator std::vector<std::uint8_t>() const { return { begin(), end() }; }
    friend bool operator==(const CGImageBytes& a, const CGImageBytes& b) { return std::equal(a.begin(), a.end(), b.begin(), b.end()); }
    friend bool operator==(const CGImageBytes& a, const std::vector<std::uint8_t>& b) { return std::equal(a.begin(), a.end(), b.begin(), b.end()); }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::shared_ptr<const void> m_owner;
};

class CGImage {
public:
    // A vector of bytes handed over whole (with a deleter of its own, say, that recycles it).
    using Pixels = std::shared_ptr<const std::vector<std::uint8_t>>;
    // Bytes as the image holds them: a vector's, or a block another owner keeps alive.
    using Bytes = std::shared_ptr<const CGImageBytes>;

    // Null for a zero or negative size, or a buffer smaller than bytesPerRow * height.
    static Ref<CGImage> create(std::size_t width, std::size_t height, std::size_t bytesPerRow, Bytes bytes,
        CGImageAlphaInfo alpha = CGImageAlphaInfo::PremultipliedLast);
    static Ref<CGImage> create(std::size_t width, std::size_t height, std::size_t bytesPerRow, Pixels pixels,
        CGImageAlphaInfo alpha = CGImageAlphaInfo::PremultipliedLast);
    // Tightly packed (bytesPerRow = 4 * width), taking the buffer.
    static Ref<CGImage> create(std::size_t width, std::size_t height, std::vector<std::uint8_t> rgba,
        CGImageAlphaInfo alpha = CGImageAlphaInfo::PremultipliedLast);

    std::size_t width() const { return m_width; }
    std::size_t height() const { return m_height; }
    std::size_t bytesPerRow() const { return m_bytesPerRow; }
    std::size_t bitsPerComponent() const { return 8; }
    std::size_t bitsPerPixel() const { return 32; }
    CGImageAlphaInfo alphaInfo() const { return m_alpha; }
    const Bytes& pixels() const { return m_pixels; }
    const std::uint8_t* row(std::size_t y) const { return m_pixels->data() + y * m_bytesPerRow; }
    // The four bytes of pixel (x, y), top-left origin.
    const std::uint8_t* pixel(std::size_t x, std::size_t y) const { return row(y) + 4 * x; }

    CGImage(std::size_t width, std::size_t height, std::size_t bytesPerRow, Bytes pixels, CGImageAlphaInfo alpha);

    // Drawing data derived from the pixels (CoreGraphics' surface for the image), made by `make`
    // on first use and kept with the image, which never changes. Any thread.
    std::shared_ptr<void> cachedBackend(const std::function<std::shared_ptr<void>()>& make) const;

private:
    std::size_t m_width;
    std::size_t m_height;
    std::size_t m_bytesPerRow;
    Bytes m_pixels;
    CGImageAlphaInfo m_alpha;
    mutable std::mutex m_backendLock;
    mutable std::shared_ptr<void> m_backend;
};

using CGImageRef = Ref<CGImage>;
inline std::size_t CGImageGetWidth(const CGImageRef& image) { return image ? image->width() : 0; }
inline std::size_t CGImageGetHeight(const CGImageRef& image) { return image ? image->height() : 0; }
