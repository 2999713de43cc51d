#include <Photos/PHImageManager.h>

#include <Photos/LibraryAccess.h>
#include <Photos/PHAsset.h>
#include <Photos/PHVideoResult.h>
#include <Photos/thumbnails/AssetImages.h>

#include <UIKit/UIImage.h>

#include <Dispatch/DispatchQueue.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <set>

namespace {

PHImageRequestID nextRequestID()
{
    static std::atomic<PHImageRequestID> last { PHInvalidImageRequestID };
    PHImageRequestID id = ++last;
    if (id == PHInvalidImageRequestID) // wrapped round
        id = ++last;
    return id;
}

// The playable asset of `asset`, or the reason there is none.
std::pair<Ref<NSObject>, std::string> videoFor(const Ref<PHAsset>& asset)
{
    if (!asset)
        return { nullptr, "no asset" };
    if (asset->mediaType() != PHAssetMediaType::Video)
        return { nullptr, "the asset is not a video" };
    auto store = photos::currentStore();
    if (!store)
        return { nullptr, store.error().message };
    std::error_code ec;
    if (!std::filesystem::is_regular_file(store.value()->hostFile(asset->record()), ec))
        return { nullptr, "the video's file is missing: " + asset->record().fileName };
    return { make<PHVideoResult>(asset->fileURL()), "" };
}

} // namespace

Ref<PHImageManager> PHImageManager::defaultManager()
{
    static Ref<PHImageManager> shared = make<PHImageManager>();
    return shared;
}

PHImageRequestID PHImageManager::requestAVAssetForVideo(const Ref<PHAsset>& asset, const Ref<PHVideoRequestOptions>&,
    VideoResultHandler resultHandler)
{
    DispatchQueue::global()->async([asset, resultHandler = std::move(resultHandler)] {
        auto [video, problem] = videoFor(asset);
        PlistDictionary info;
        if (!video)
            info[PHImageErrorKey] = problem;
        if (resultHandler)
            resultHandler(video, nullptr, info);
    });
    return nextRequestID();
}

// --- Pictures --------------------------------------------------------------------------------------

namespace {

// 128 MB of pixels: a few screens of grid thumbnails at scale 3.
photos::AssetImageCache& imageCache()
{
    static auto* cache = new photos::AssetImageCache(128u << 20);
    return *cache;
}

std::mutex& cancelledLock()
{
    static auto* lock = new std::mutex;
    return *lock;
}

std::set<PHImageRequestID>& cancelledRequests()
{
    static auto* set = new std::set<PHImageRequestID>;
    return *set;
}

bool isCancelled(PHImageRequestID id)
{
    std::lock_guard lock(cancelledLock());
    return cancelledRequests().count(id) > 0;
}

void forget(PHImageRequestID id)
{
    std::lock_guard lock(cancelledLock());
    cancelledRequests().erase(id);
}

// The small picture an opportunistic request shows first: a quarter of the size asked for.
CGSize degradedSize(CGSize size)
{
    return CGSizeMake(std::max(1.0, std::round(size.width / 4)), std::max(1.0, std::round(size.height / 4)));
}

struct Picture {
    Ref<UIImage> image;
    std::string problem;
};

// The cached picture of `asset` at `size`, rendered (and cached) when absent.
Picture pictureOf(const Ref<PHAsset>& asset, CGSize size)
{
    if (!asset)
        return { nullptr, "no asset" };
    photos::AssetImageCache::Key key { asset->localIdentifier(), long(size.width), long(size.height) };
    if (auto cached = imageCache().find(key))
        return { make<UIImage>(cached), "" };
    auto store = photos::currentStore();
    if (!store)
        return { nullptr, store.error().message };
    auto rendered = photos::renderAssetImage(asset->record(), store.value()->hostFile(asset->record()), size);
    if (auto* problem = std::get_if<std::string>(&rendered))
        return { nullptr, *problem };
    auto image = std::get<Ref<CGImage>>(rendered);
    imageCache().insert(key, image);
    return { make<UIImage>(image), "" };
}

bool isCachedAt(const Ref<PHAsset>& asset, CGSize size)
{
    return asset && imageCache().contains({ asset->localIdentifier(), long(size.width), long(size.height) });
}

PlistDictionary resultInfo(PHImageRequestID id, bool degraded, const std::string& problem)
{
    PlistDictionary info;
    info[PHImageResultIsDegradedKey] = degraded;
    info[PHImageResultRequestIDKey] = std::int64_t(id);
    if (!problem.empty())
        info[PHImageErrorKey] = problem;
    return info;
}

} // namespace

PHImageRequestID PHImageManager::requestImageForAsset(const Ref<PHAsset>& asset, CGSize targetSize, PHImageContentMode contentMode,
    const Ref<PHImageRequestOptions>& options, ImageResultHandler resultHandler)
{
    PHImageRequestID id = nextRequestID();
    auto mode = options ? options->deliveryMode() : PHImageRequestOptionsDeliveryMode::opportunistic;
    CGSize size = asset ? photos::fittedImageSize(asset->record(), targetSize, contentMode) : CGSizeMake(1, 1);
    if (mode == PHImageRequestOptionsDeliveryMode::fastFormat)
        size = degradedSize(size);

    if (options && options->isSynchronous()) {
        auto picture = pictureOf(asset, size);
        if (resultHandler)
            resultHandler(picture.image, resultInfo(id, false, picture.problem));
        return id;
    }

    auto deliver = [id, handler = resultHandler](Picture picture, bool degraded) {
        DispatchQueue::main()->async([id, handler, picture = std::move(picture), degraded] {
            if (isCancelled(id)) {
                if (!degraded)
                    forget(id);
                return;
            }
            if (handler)
                handler(picture.image, resultInfo(id, degraded, picture.problem));
        });
    };
    DispatchQueue::global()->async([asset, size, mode, id, deliver] {
        if (isCancelled(id)) {
            DispatchQueue::main()->async([id] { forget(id); });
            return;
        }
        if (mode == PHImageRequestOptionsDeliveryMode::opportunistic && asset && !isCachedAt(asset, size)) {
            auto small = pictureOf(asset, degradedSize(size));
            if (small.image)
                deliver(std::move(small), true);
        }
        deliver(pictureOf(asset, size), false);
    });
    return id;
}

void PHImageManager::cancelImageRequest(PHImageRequestID requestID)
{
    if (requestID == PHInvalidImageRequestID)
        return;
    std::lock_guard lock(cancelledLock());
    cancelledRequests().insert(requestID);
}

PHImageManager::CacheStatistics PHImageManager::cacheStatistics() const
{
    auto stats = imageCache().statistics();
    return { stats.hits, stats.misses, stats.bytes };
}

void PHImageManager::removeAllCachedImages()
{
    imageCache().removeAll();
}
