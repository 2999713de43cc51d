#pragma once
// One photo or video of the library, as a snapshot taken by a fetch: later changes to the
// library do not change an asset already fetched.
//
// Fetches read the committed library, so an asset appears only once its change block has
// succeeded. They need read access: without authorisation for ReadWrite (or Limited) a fetch
// is empty, as is a fetch when the library cannot be opened. The Photos app itself (bundle
// "com.apple.mobileslideshow") owns the library and reads it without asking. Any thread.
#include <Photos/PHFetchOptions.h>
#include <Photos/PHFetchResult.h>
#include <Photos/PhotosTypes.h>
#include <Photos/store/AssetRecord.h>

#include <Foundation/NSDate.h>
#include <Foundation/NSURL.h>

#include <string>
#include <vector>

class PHAssetCollection;

class PHAsset : public NSObject {
public:
    OBJC_CLASS(PHAsset, NSObject)

    static Ref<PHFetchResult> fetchAssetsWithMediaType(PHAssetMediaType mediaType, const Ref<PHFetchOptions>& options);
    static Ref<PHFetchResult> fetchAssetsWithOptions(const Ref<PHFetchOptions>& options);
    // The assets with these identifiers (a placeholder's, say), ordered by the options.
    static Ref<PHFetchResult> fetchAssetsWithLocalIdentifiers(const std::vector<std::string>& identifiers,
        const Ref<PHFetchOptions>& options);
    // The assets of a collection (PHAssetCollection.h), ordered by the options.
    static Ref<PHFetchResult> fetchAssetsInAssetCollection(const Ref<PHAssetCollection>& collection, const Ref<PHFetchOptions>& options);
    // The asset that stands for the collection (its cover): the newest one added; empty for an
    // empty collection.
    static Ref<PHFetchResult> fetchKeyAssetsInAssetCollection(const Ref<PHAssetCollection>& collection, const Ref<PHFetchOptions>& options);

    const std::string& localIdentifier() const { return m_record.localIdentifier; }
    PHAssetMediaType mediaType() const;
    NSDate creationDate() const { return NSDate::dateWithTimeIntervalSince1970(m_record.creationDate); }
    // Pixels as displayed.
    long pixelWidth() const { return m_record.pixelWidth; }
    long pixelHeight() const { return m_record.pixelHeight; }
    // Seconds; 0 for a photo.
    double duration() const { return m_record.duration; }

    // The library's file of the asset ("file:///var/mobile/Media/DCIM/100APPLE/IMG_0002.MOV").
    Ref<NSURL> fileURL() const;
    const photos::AssetRecord& record() const { return m_record; }

    std::string description() const override;

    PHAsset() = default;
    explicit PHAsset(photos::AssetRecord record) : m_record(std::move(record)) { }

private:
    photos::AssetRecord m_record;
};
