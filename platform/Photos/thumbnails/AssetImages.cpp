/*
 * Works out how large an asset's picture should be, renders it at that size and keeps finished
 * pictures in memory. Photos are read whole through the store, decoded near the wanted size and
 * redrawn upright; videos give AVFoundation's frame for time zero. Both paths end in the same
 * drawing step, which fixes the pixel size, and a failure comes back as text instead of a picture.
 * Rendering does not consult the cache itself. The cache pairs a recency list with a map of
 * iterators into it, and the two change together under one lock.
 */
#include <Photos/thumbnails/AssetImages.h>

#include <AVFoundation/AVAsset.h>
#include <AVFoundation/AVAssetImageGenerator.h>
#include <CoreGraphics/CGContext.h>
#include <Foundation/NSURL.h>
#include <ImageIO/ImageDecoder.h>
#include <UIKit/UIImage.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <sys/stat.h>
#include <unistd.h>

namespace photos {

namespace {

bool isQuarterTurn(CGImagePropertyOrientation orientation)
{
    switch (orientation) {
    case CGImagePropertyOrientation::LeftMirrored:
    case CGImagePropertyOrientation::Right:
    case CGImagePropertyOrientation::RightMirrored:
    case CGImagePropertyOrientation::Left:
        return true;
    default:
        return false;
    }
}

// A photo past this is not read (a 100-megapixel JPEG is far smaller).
constexpr std::uint64_t maxPhotoBytes = 256ull << 20;

// Returns the whole file or nothing: a failed open, a read error or a file past the limit never
// yields partial bytes.
std::optional<std::vector<std::uint8_t>> readFile(const PhotoStore& store, const AssetRecord& asset)
{
    const int fd = store.openAssetFile(asset);
    if (fd < 0)
        return std::nullopt;
    std::vector<std::uint8_t> bytes;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && std::uint64_t(st.st_size) <= maxPhotoBytes;
    if (ok)
        bytes.reserve(std::size_t(st.st_size));
    std::uint8_t chunk[64 * 1024];
    while (ok) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        // The limit is checked again because the file may have grown since fstat. A count of zero
        // is the end of the file and the one successful way out of the loop.
        if (n <= 0 || bytes.size() + std::size_t(n) > maxPhotoBytes) {
            ok = n == 0;
            break;
        }
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    ::close(fd);
    if (!ok)
        return std::nullopt;
    return bytes;
}

// `image` drawn upright (turned by `orientation`) into a bitmap of exactly `size` pixels.
Ref<CGImage> drawUpright(const Ref<CGImage>& image, UIImageOrientation orientation, CGSize size)
{
    auto width = std::size_t(size.width), height = std::size_t(size.height);
    CGContextRef context = CGBitmapContextCreate(nullptr, width, height, 8, 0, CGColorSpaceCreateDeviceRGB(), kCGImageAlphaNoneSkipLast);
    if (!context)
        return nullptr;
    CGContextSetInterpolationQuality(context, CGInterpolationQuality::high);
    UIImage(image, 1, orientation).drawInContext(context, CGRectMake(0, 0, size.width, size.height));
    return CGBitmapContextCreateImage(context);
}

std::variant<Ref<CGImage>, std::string> renderPhoto(const PhotoStore& store, const AssetRecord& asset, CGSize size)
{
    auto bytes = readFile(store, asset);
    if (!bytes)
        return std::string("the photo's file cannot be read");
    // The scaled decode works in stored pixels: swap the axes for a quarter turn.
    auto orientation = imageio::readJPEGOrientation(*bytes).value_or(CGImagePropertyOrientation::Up);
    imageio::DecodeOptions options;
    options.orientationTag = imageio::OrientationTag::read;
    // The wanted size is upright, the decoder's minimum is in stored axes. An upright 150 by 200
    // result with orientation Right therefore asks for at least 200 by 150.
    options.minimumSize = isQuarterTurn(orientation) ? CGSizeMake(size.height, size.width) : size;
    auto decoded = imageio::decodeImage(*bytes, options);
    if (!decoded)
        return "the photo cannot be decoded: " + decoded.error().message;
    auto image = drawUpright(decoded.value().image, UIImageOrientationFromPropertyOrientation(decoded.value().orientation), size);
    if (!image)
        return std::string("no bitmap for the picture");
    return image;
}

std::variant<Ref<CGImage>, std::string> renderVideo(const AssetRecord& asset, CGSize size)
{
    auto movie = AVURLAsset::URLAssetWithURL(NSURL::fileURLWithPath(PhotoStore::deviceFile(asset)));
    auto generator = AVAssetImageGenerator::assetImageGeneratorWithAsset(movie);
    generator->setAppliesPreferredTrackTransform(true);
    generator->setMaximumSize(size);
    Ref<NSError> error;
    auto frame = generator->copyCGImageAtTime(kCMTimeZero, nullptr, &error);
    if (!frame)
        return "the video has no picture: " + (error ? error->localizedDescription() : std::string("no frame"));
    // The generator has already applied the track's transform, so passing another orientation here
    // would turn the frame twice.
    auto image = drawUpright(frame, UIImageOrientation::up, size);
    if (!image)
        return std::string("no bitmap for the picture");
    return image;
}

} // namespace

CGSize fittedImageSize(const AssetRecord& asset, CGSize target, PHImageContentMode contentMode)
{
    // Recorded sizes below 1 count as 1, which keeps the divisions below finite.
    double width = std::max<long>(asset.pixelWidth, 1), height = std::max<long>(asset.pixelHeight, 1);
    if (target.width <= 0 || target.height <= 0)
        return CGSizeMake(width, height); // PHImageManagerMaximumSize, or no target at all
    // A 4000 by 3000 asset and a 200 by 200 target give ratios of 0.05 and about 0.067: fit yields
    // 200 by 150, fill yields 267 by 200. Capping the scale at 1 means a small original is never
    // enlarged.
    double fit = std::min(target.width / width, target.height / height);
    double fill = std::max(target.width / width, target.height / height);
    double scale = std::min(1.0, contentMode == PHImageContentMode::aspectFill ? fill : fit);
    return CGSizeMake(std::max(1.0, std::round(width * scale)), std::max(1.0, std::round(height * scale)));
}

std::variant<Ref<CGImage>, std::string> renderAssetImage(const PhotoStore& store, const AssetRecord& asset, CGSize size)
{
    if (asset.kind == MediaKind::video)
        return renderVideo(asset, size);
    return renderPhoto(store, asset, size);
}

Ref<CGImage> AssetImageCache::find(const Key& key)
{
    std::lock_guard lock(m_lock);
    auto it = m_index.find(key);
    if (it == m_index.end()) {
        ++m_statistics.misses;
        return nullptr;
    }
    ++m_statistics.hits;
    // Splicing relinks the node without copying it, so the iterator held in the map stays valid.
    m_entries.splice(m_entries.begin(), m_entries, it->second);
    return it->second->second;
}

bool AssetImageCache::contains(const Key& key) const
{
    std::lock_guard lock(m_lock);
    return m_index.count(key) > 0;
}

void AssetImageCache::insert(const Key& key, const Ref<CGImage>& image)
{
    if (!image)
        return;
    std::lock_guard lock(m_lock);
    auto bytesOf = [](const Ref<CGImage>& picture) { return picture->bytesPerRow() * picture->height(); };
    // An entry being replaced first gives its bytes back; otherwise they would be counted twice
    // and push other pictures out too early.
    if (auto it = m_index.find(key); it != m_index.end()) {
        m_statistics.bytes -= bytesOf(it->second->second);
        m_entries.erase(it->second);
        m_index.erase(it);
    }
    m_entries.emplace_front(key, image);
    m_index[key] = m_entries.begin();
    m_statistics.bytes += bytesOf(image);
    // The newest entry stays even when it alone exceeds the budget.
    while (m_statistics.bytes > m_budget && m_entries.size() > 1) {
        // The byte count and the key are both read through this reference, so the list node has to
        // be popped last.
        auto& last = m_entries.back();
        m_statistics.bytes -= bytesOf(last.second);
        m_index.erase(last.first);
        m_entries.pop_back();
    }
}

void AssetImageCache::removeAll()
{
    // Hit and miss counts survive the clearing; the byte total must return to zero with the
    // entries.
    std::lock_guard lock(m_lock);
    m_entries.clear();
    m_index.clear();
    m_statistics.bytes = 0;
}

AssetImageCache::Statistics AssetImageCache::statistics() const
{
    std::lock_guard lock(m_lock);
    return m_statistics;
}

} // namespace photos
