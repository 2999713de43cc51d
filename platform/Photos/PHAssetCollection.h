#pragma once
// Collections of assets. The library has the smart albums the Albums screen shows - Recents
// (every photo and video), Favorites, Videos and Screenshots - and no user albums. Nothing is
// marked a favourite or a screenshot, so those two are empty. The assets of a collection come
// from PHAsset::fetchAssetsInAssetCollection, its cover from fetchKeyAssetsInAssetCollection.
//
// A collection is a snapshot like an asset: estimatedAssetCount is the count when it was
// fetched. Any thread.
#include <Photos/PHFetchOptions.h>

#include <ObjC/NSObject.h>

#include <climits>
#include <string>
#include <vector>

enum class PHAssetCollectionType : long { album = 1, smartAlbum = 2, moment = 3 };

enum class PHAssetCollectionSubtype : long {
    albumRegular = 2,
    smartAlbumVideos = 202,
    smartAlbumFavorites = 203,
    smartAlbumUserLibrary = 209, // "Recents"
    smartAlbumScreenshots = 211,
    any = LONG_MAX,
};

class PHAssetCollection : public NSObject {
public:
    OBJC_CLASS(PHAssetCollection, NSObject)

    // The collections of `type` and `subtype` (any: all of the type), in the Albums screen's
    // order. Options are accepted for the device's spelling.
    static std::vector<Ref<PHAssetCollection>> fetchAssetCollectionsWithType(PHAssetCollectionType type,
        PHAssetCollectionSubtype subtype, const Ref<PHFetchOptions>& options);

    PHAssetCollection(PHAssetCollectionType type, PHAssetCollectionSubtype subtype, std::string title, std::size_t count)
        : m_type(type), m_subtype(subtype), m_title(std::move(title)), m_count(count)
    {
    }

    PHAssetCollectionType assetCollectionType() const { return m_type; }
    PHAssetCollectionSubtype assetCollectionSubtype() const { return m_subtype; }
    const std::string& localizedTitle() const { return m_title; }
    // "smart/209" and the like; stable across fetches.
    std::string localIdentifier() const;
    std::size_t estimatedAssetCount() const { return m_count; }

private:
    PHAssetCollectionType m_type;
    PHAssetCollectionSubtype m_subtype;
    std::string m_title;
    std::size_t m_count;
};
