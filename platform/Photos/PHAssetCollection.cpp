/*
 * Builds the fixed list of smart albums, each with a count taken by running PHAsset's own
 * collection fetch. The albums store no assets, only the subtype that the fetch selects by.
 */
#include <Photos/PHAssetCollection.h>

#include <Photos/PHAsset.h>

std::vector<Ref<PHAssetCollection>> PHAssetCollection::fetchAssetCollectionsWithType(PHAssetCollectionType type,
    PHAssetCollectionSubtype subtype, const Ref<PHFetchOptions>&)
{
    std::vector<Ref<PHAssetCollection>> collections;
    if (type != PHAssetCollectionType::smartAlbum)
        return collections;
    // The order here is the order of the returned list.
    const std::pair<PHAssetCollectionSubtype, const char*> smartAlbums[] {
        { PHAssetCollectionSubtype::smartAlbumUserLibrary, "Recents" },
        { PHAssetCollectionSubtype::smartAlbumFavorites, "Favorites" },
        { PHAssetCollectionSubtype::smartAlbumVideos, "Videos" },
        { PHAssetCollectionSubtype::smartAlbumScreenshots, "Screenshots" },
    };
    for (const auto& [kind, title] : smartAlbums) {
        if (subtype != PHAssetCollectionSubtype::any && subtype != kind)
            continue;
        // Created with a count of 0 first, because the counting fetch needs the collection itself
        // to read its subtype.
        auto collection = make<PHAssetCollection>(type, kind, title, 0);
        collection->m_count = PHAsset::fetchAssetsInAssetCollection(collection, nullptr)->count();
        collections.push_back(collection);
    }
    return collections;
}

std::string PHAssetCollection::localIdentifier() const
{
    // Built from the enum's number, so renumbering a subtype would change its identifier.
    return "smart/" + std::to_string(long(m_subtype));
}
