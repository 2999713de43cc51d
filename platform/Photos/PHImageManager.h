#pragma once
// Hands out the media of library assets.
//
// requestImageForAsset(asset, targetSize, contentMode, options, resultHandler): the asset's
// picture, upright, fitted to targetSize (pixels) by contentMode (see PHImageRequestOptions.h),
// as a UIImage of scale 1. A photo is decoded at the smallest JPEG scale that covers the result;
// a video gives its first frame. Pictures are cached by asset and size, so a picture shown again
// (a grid cell scrolled back into view) is not decoded again. An asynchronous request works on a
// global-queue thread and calls the handler on the main thread: with the opportunistic delivery
// and nothing cached, first a small picture with PHImageResultIsDegradedKey true, then the one
// asked for with it false. A synchronous request calls the handler once, before it returns, on
// the calling thread. A null asset, or a file that cannot be read, gives a null image with
// PHImageErrorKey. cancelImageRequest(id) drops the results not yet handed over (none arrive
// after it, when called on the main thread).
//
// requestAVAssetForVideo(asset, options, resultHandler): on a global-queue thread, the handler
// gets the video's playable asset - an AVURLAsset of the library's file - no audio mix, and an
// info dictionary. For a null asset, a photo, or a video
// whose file is gone, the asset is null and info holds "PHImageErrorKey" (the reason, a string).
// Every request gets a fresh, non-zero id. The manager owns the handler until it has run.
#include <Photos/PHImageRequestOptions.h>
#include <Photos/PhotosTypes.h>

#include <Foundation/PlistValue.h>
#include <ObjC/NSObject.h>

#include <atomic>
#include <functional>

class PHAsset;
class UIImage;

inline constexpr const char* PHImageErrorKey = "PHImageErrorKey";

// Accepted for the device's spelling; the library has no versions or network resources.
class PHVideoRequestOptions : public NSObject {
public:
    OBJC_CLASS(PHVideoRequestOptions, NSObject)
    bool isNetworkAccessAllowed() const { return m_networkAccessAllowed; }
    void setNetworkAccessAllowed(bool allowed) { m_networkAccessAllowed = allowed; }

private:
    bool m_networkAccessAllowed = false;
};

class PHImageManager : public NSObject {
public:
    OBJC_CLASS(PHImageManager, NSObject)

    // (asset, audioMix, info)
    using VideoResultHandler = std::function<void(const Ref<NSObject>& asset, const Ref<NSObject>& audioMix, const PlistDictionary& info)>;

    static Ref<PHImageManager> defaultManager();

    PHImageRequestID requestAVAssetForVideo(const Ref<PHAsset>& asset, const Ref<PHVideoRequestOptions>& options,
        VideoResultHandler resultHandler);

    using ImageResultHandler = std::function<void(const Ref<UIImage>& result, const PlistDictionary& info)>;
    PHImageRequestID requestImageForAsset(const Ref<PHAsset>& asset, CGSize targetSize, PHImageContentMode contentMode,
        const Ref<PHImageRequestOptions>& options, ImageResultHandler resultHandler);
    void cancelImageRequest(PHImageRequestID requestID);

    // How the picture cache has done: lookups that found a picture, lookups that had to
    // decode, and the pixel bytes held. For benchmarks and tests.
    struct CacheStatistics {
        std::size_t hits = 0;
        std::size_t misses = 0;
        std::size_t bytes = 0;
    };
    CacheStatistics cacheStatistics() const;
    // Forgets every cached picture (memory pressure; tests).
    void removeAllCachedImages();
};
