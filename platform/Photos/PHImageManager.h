#pragma once
// Hands out the media of library assets.
//
// requestAVAssetForVideo(asset, options, resultHandler): on a global-queue thread, the handler
// gets the video's playable asset - a PHVideoResult naming the library's file (see
// PHVideoResult.h) - no audio mix, and an info dictionary. For a null asset, a photo, or a video
// whose file is gone, the asset is null and info holds "PHImageErrorKey" (the reason, a string).
// Every request gets a fresh, non-zero id. The manager owns the handler until it has run.
#include <Photos/PhotosTypes.h>

#include <Foundation/PlistValue.h>
#include <ObjC/NSObject.h>

#include <atomic>
#include <functional>

class PHAsset;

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
};
