/*
 * Lists the smart albums in the order the fetch returns them, pairing each title and estimated
 * count with the first of the album's key assets.
 */
#include "PhotoLibrarySummary.h"

#include <Photos/PHAssetCollection.h>

std::vector<AlbumSummary> readAlbumSummaries()
{
    std::vector<AlbumSummary> albums;
    for (const auto& collection :
        PHAssetCollection::fetchAssetCollectionsWithType(PHAssetCollectionType::smartAlbum, PHAssetCollectionSubtype::any, nullptr)) {
        albums.push_back({ collection->localizedTitle(), collection->estimatedAssetCount(),
            PHAsset::fetchKeyAssetsInAssetCollection(collection, nullptr)->firstObject() });
    }
    return albums;
}
