#pragma once
// A request, made inside a PHPhotoLibrary change block, to create one asset. The requests of a
// block are applied together when the block returns: all of them or none (see PHPhotoLibrary.h).
//
// Sources:
//  - a file URL of a video or an image (a device path; the file is copied, the original stays);
//  - a CGImage with its orientation tag, written to the library as a JPEG carrying that tag;
//  - encoded JPEG or PNG data.
// Whether a source is really media is found out when the change is applied; a bad source fails
// the whole change with an error in the completion handler, never here.
//
// Creating a request outside a change block is a programming error and stops the process, as
// the device raises an exception for it. The change block's thread only.
#include <Photos/PHObjectPlaceholder.h>
#include <Photos/store/MediaProbe.h>
#include <Photos/store/StoreError.h>

#include <CoreGraphics/CGImage.h>
#include <Foundation/NSDate.h>
#include <Foundation/NSURL.h>
#include <ImageIO/ImageOrientation.h>
#include <ObjC/NSObject.h>

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

class PHAssetChangeRequest : public NSObject {
public:
    OBJC_CLASS(PHAssetChangeRequest, NSObject)

    static Ref<PHAssetChangeRequest> creationRequestForAssetFromVideoAtFileURL(const Ref<NSURL>& fileURL);
    static Ref<PHAssetChangeRequest> creationRequestForAssetFromImageAtFileURL(const Ref<NSURL>& fileURL);
    static Ref<PHAssetChangeRequest> creationRequestForAssetFromImage(const Ref<CGImage>& image,
        CGImagePropertyOrientation orientation = CGImagePropertyOrientation::Up);
    static Ref<PHAssetChangeRequest> creationRequestForAssetFromImageData(std::vector<std::uint8_t> jpegOrPNG);

    // The asset to be created; never null for a creation request.
    const Ref<PHObjectPlaceholder>& placeholderForCreatedAsset() const { return m_placeholder; }

    // Absent: the moment the change is applied.
    const std::optional<NSDate>& creationDate() const { return m_creationDate; }
    void setCreationDate(std::optional<NSDate> date) { m_creationDate = date; }

    // Used by the library when it applies the change.
    using Source = std::variant<Ref<NSURL>, std::vector<std::uint8_t>, photos::StoreError>;
    photos::MediaKind kind() const { return m_kind; }
    const Source& source() const { return m_source; }

    PHAssetChangeRequest(photos::MediaKind kind, Source source);
    // An empty request (no source) fails the change it is applied in.
    PHAssetChangeRequest();

private:
    static Ref<PHAssetChangeRequest> enlist(photos::MediaKind kind, Source source);

    photos::MediaKind m_kind = photos::MediaKind::image;
    Source m_source; // a StoreError when the source could not even be prepared
    Ref<PHObjectPlaceholder> m_placeholder;
    std::optional<NSDate> m_creationDate;
};
