#pragma once
// How an image request fits the asset into its target size and what it delivers.
//
//  - contentMode: aspectFit scales the upright picture to lie within the target, aspectFill to
//    cover it (the whole picture, not cropped); neither ever scales up past the asset's own
//    pixels. PHImageManagerMaximumSize asks for the full size.
//  - deliveryMode: opportunistic (the default) hands an asynchronous request a small, degraded
//    picture first when the one asked for is not cached yet, then the one asked for;
//    highQualityFormat only the one asked for; fastFormat only the small one. A synchronous
//    request always gets exactly one result, the one asked for (or the small one for
//    fastFormat).
//  - resizeMode and networkAccessAllowed are accepted for the device's spelling; results are
//    always of the exact fitted size and the library has no network resources.
#include <CoreGraphics/CGGeometry.h>
#include <ObjC/NSObject.h>

enum class PHImageContentMode : long { aspectFit = 0, aspectFill = 1 };
inline constexpr PHImageContentMode PHImageContentModeDefault = PHImageContentMode::aspectFit;

enum class PHImageRequestOptionsDeliveryMode : long { opportunistic = 0, highQualityFormat = 1, fastFormat = 2 };
enum class PHImageRequestOptionsResizeMode : long { none = 0, fast = 1, exact = 2 };

inline constexpr CGSize PHImageManagerMaximumSize { -1, -1 };

// Keys of a result's info dictionary.
inline constexpr const char* PHImageResultIsDegradedKey = "PHImageResultIsDegradedKey"; // bool
inline constexpr const char* PHImageResultRequestIDKey = "PHImageResultRequestIDKey";   // integer
inline constexpr const char* PHImageCancelledKey = "PHImageCancelledKey";               // bool

class PHImageRequestOptions : public NSObject {
public:
    OBJC_CLASS(PHImageRequestOptions, NSObject)

    PHImageRequestOptionsDeliveryMode deliveryMode() const { return m_deliveryMode; }
    void setDeliveryMode(PHImageRequestOptionsDeliveryMode mode) { m_deliveryMode = mode; }
    PHImageRequestOptionsResizeMode resizeMode() const { return m_resizeMode; }
    void setResizeMode(PHImageRequestOptionsResizeMode mode) { m_resizeMode = mode; }
    bool isSynchronous() const { return m_synchronous; }
    void setSynchronous(bool synchronous) { m_synchronous = synchronous; }
    bool isNetworkAccessAllowed() const { return m_networkAccessAllowed; }
    void setNetworkAccessAllowed(bool allowed) { m_networkAccessAllowed = allowed; }

private:
    PHImageRequestOptionsDeliveryMode m_deliveryMode = PHImageRequestOptionsDeliveryMode::opportunistic;
    PHImageRequestOptionsResizeMode m_resizeMode = PHImageRequestOptionsResizeMode::fast;
    bool m_synchronous = false;
    bool m_networkAccessAllowed = false;
};
