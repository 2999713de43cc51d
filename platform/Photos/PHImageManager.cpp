#include <Photos/PHImageManager.h>

#include <Photos/LibraryAccess.h>
#include <Photos/PHAsset.h>
#include <Photos/PHVideoResult.h>

#include <Dispatch/DispatchQueue.h>

#include <filesystem>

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
