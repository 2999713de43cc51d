/*
 * Answers requests for videos and pictures of assets on queue threads, or on the calling thread
 * for a synchronous picture. A picture request gets an id and a fitted size, then goes through the
 * shared cache, which renders from the store on a miss. An asynchronous one is also entered in a
 * locked table that cancelling marks and delivery consults on the main thread. The entry has to
 * exist before the work is queued and goes away with the final answer or an early cancelled exit.
 */
#include <Photos/PHImageManager.h>

#include <Photos/LibraryAccess.h>
#include <Photos/PHAsset.h>
#include <Photos/thumbnails/AssetImages.h>

#include <AVFoundation/AVAsset.h>
#include <UIKit/UIImage.h>

#include <Dispatch/DispatchQueue.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <unistd.h>
#include <map>

namespace {

// The counter is atomic because requests may start on several threads at once. It starts at the
// invalid id, so the first id handed out is one above it.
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
    // Opening is only a probe that the file exists and can be read; the descriptor is closed at
    // once because the playable asset is made from the URL.
    const int file = store.value()->openAssetFile(asset->record());
    if (file < 0)
        return { nullptr, "the video's file is missing: " + asset->record().fileName };
    ::close(file);
    return { make<AVURLAsset>(asset->fileURL()), "" };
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
    // The block holds the asset and the handler, so both outlive this call. The handler may run
    // before the caller has received the id.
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
    // Allocated once and never deleted, so a queue thread still working while the process exits
    // cannot meet a destroyed cache.
    static auto* cache = new photos::AssetImageCache(128u << 20);
    return *cache;
}

// Asynchronous requests not answered yet, and whether each was cancelled. A request leaves the
// table with its last answer, so cancelling one already answered leaves nothing behind.
struct PendingRequests {
    std::mutex lock;
    // False means waiting, true means cancelled; an absent id has been answered or was never
    // entered.
    std::map<PHImageRequestID, bool> cancelled;
};

PendingRequests& pendingRequests()
{
    static auto* pending = new PendingRequests;
    return *pending;
}

void beginRequest(PHImageRequestID id)
{
    auto& pending = pendingRequests();
    std::lock_guard lock(pending.lock);
    pending.cancelled[id] = false;
}

bool isCancelled(PHImageRequestID id)
{
    auto& pending = pendingRequests();
    std::lock_guard lock(pending.lock);
    auto it = pending.cancelled.find(id);
    return it != pending.cancelled.end() && it->second;
}

// Takes the request out of the table; whether it had been cancelled.
bool finishRequest(PHImageRequestID id)
{
    auto& pending = pendingRequests();
    std::lock_guard lock(pending.lock);
    auto it = pending.cancelled.find(id);
    if (it == pending.cancelled.end())
        return false;
    bool cancelled = it->second;
    pending.cancelled.erase(it);
    return cancelled;
}

// The small picture an opportunistic request shows first: a quarter of the size asked for.
CGSize degradedSize(CGSize size)
{
    // 300 x 200 becomes 75 x 50. The floor of 1 matters for tiny pictures: a side of 1 gives 0.25,
    // which rounds to 0.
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
    // The key holds whole pixels, cut the same way as in isCachedAt; if the two differed, a cached
    // picture would be taken for a missing one.
    photos::AssetImageCache::Key key { asset->localIdentifier(), long(size.width), long(size.height) };
    if (auto cached = imageCache().find(key))
        return { make<UIImage>(cached), "" };
    auto store = photos::currentStore();
    if (!store)
        return { nullptr, store.error().message };
    auto rendered = photos::renderAssetImage(*store.value(), asset->record(), size);
    // A failure returns before the insert, so it is not remembered and the next request tries
    // again.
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
    // A null asset has no record to fit, so it gets a 1 x 1 size that is never rendered; pictureOf
    // reports the missing asset.
    CGSize size = asset ? photos::fittedImageSize(asset->record(), targetSize, contentMode) : CGSizeMake(1, 1);
    // Shrinking here covers both the synchronous and asynchronous paths. This small picture is the
    // final answer, so its info says it is not degraded.
    if (mode == PHImageRequestOptionsDeliveryMode::fastFormat)
        size = degradedSize(size);

    // Never entered in the pending table, so cancelling this id has no effect.
    if (options && options->isSynchronous()) {
        auto picture = pictureOf(asset, size);
        if (resultHandler)
            resultHandler(picture.image, resultInfo(id, false, picture.problem));
        return id;
    }

    auto deliver = [id, handler = resultHandler](Picture picture, bool degraded) {
        DispatchQueue::main()->async([id, handler, picture = std::move(picture), degraded] {
            // Checked on the main thread just before the handler, so a cancel made there also
            // stops a picture already queued. The degraded picture only looks, leaving the entry
            // for the final one, which removes it.
            bool cancelled = degraded ? isCancelled(id) : finishRequest(id);
            if (!cancelled && handler)
                handler(picture.image, resultInfo(id, degraded, picture.problem));
        });
    };
    // Must come before the work is queued: a fast worker could otherwise finish first, and the
    // entry added afterwards would never be removed.
    beginRequest(id);
    DispatchQueue::global()->async([asset, size, mode, id, deliver] {
        // Skips the decoding when the cancel came early. No final delivery will follow, so the
        // entry is removed here.
        if (isCancelled(id)) {
            finishRequest(id);
            return;
        }
        // A failed small picture is passed over silently, since the full-size attempt below
        // reports its own problem.
        if (mode == PHImageRequestOptionsDeliveryMode::opportunistic && asset && !isCachedAt(asset, size)) {
            auto small = pictureOf(asset, degradedSize(size));
            if (small.image)
                deliver(std::move(small), true);
        }
        // Queued on the main queue after any small picture, so the handler sees the degraded one
        // first.
        deliver(pictureOf(asset, size), false);
    });
    return id;
}

void PHImageManager::cancelImageRequest(PHImageRequestID requestID)
{
    auto& pending = pendingRequests();
    std::lock_guard lock(pending.lock);
    // Only marks an existing entry; adding one for an unknown or answered id would leave it in the
    // table for good.
    if (auto it = pending.cancelled.find(requestID); it != pending.cancelled.end())
        it->second = true;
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
