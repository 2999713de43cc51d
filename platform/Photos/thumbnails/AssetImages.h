#pragma once
// Private to Photos: upright pictures of library assets at a requested size, and the cache that
// keeps them so each is decoded once.
//
// A photo's JPEG is decoded at the smallest libjpeg-turbo scale that still covers the result
// (never at full size for a thumbnail), its EXIF orientation applied, and drawn into a bitmap of
// exactly the fitted size. A video's picture is its first frame, turned by the track's transform.
//
// The cache holds pictures by asset, pixel size and content mode, least recently used first out
// once it holds more than its budget of pixel bytes. Thread-safe.
#include <Photos/PHImageRequestOptions.h>
#include <Photos/store/PhotoStore.h>

#include <CoreGraphics/CGImage.h>

#include <cstddef>
#include <filesystem>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <variant>

namespace photos {

// The size (pixels, upright) of the asset's picture for a target and content mode.
CGSize fittedImageSize(const AssetRecord& asset, CGSize target, PHImageContentMode contentMode);

// The upright picture of `asset` (its file read through `store`, confined to the library's
// folder) at exactly `size` pixels, or why not.
std::variant<Ref<CGImage>, std::string> renderAssetImage(const PhotoStore& store, const AssetRecord& asset, CGSize size);

class AssetImageCache {
public:
    explicit AssetImageCache(std::size_t budgetBytes) : m_budget(budgetBytes) { }

    struct Key {
        std::string localIdentifier;
        long width = 0;
        long height = 0;
        friend auto operator<=>(const Key&, const Key&) = default;
    };

    // Counts as a hit or a miss and makes the entry the most recently used.
    Ref<CGImage> find(const Key& key);
    // Neither counts nor reorders.
    bool contains(const Key& key) const;
    void insert(const Key& key, const Ref<CGImage>& image);
    void removeAll();

    struct Statistics {
        std::size_t hits = 0;
        std::size_t misses = 0;
        std::size_t bytes = 0;
    };
    Statistics statistics() const;

private:
    using Entries = std::list<std::pair<Key, Ref<CGImage>>>; // most recently used first
    mutable std::mutex m_lock;
    std::size_t m_budget;
    Entries m_entries;
    std::map<Key, Entries::iterator> m_index;
    Statistics m_statistics;
};

} // namespace photos
