/*
 * Runs the asset fetches through one local function, which checks read access, gets the store,
 * reads the rows of a kind, then filters, sorts, limits and wraps each row in a PHAsset. The
 * public fetches choose the kind and the filter; the key-asset fetch instead narrows another fetch
 * to its last row. A completed fetch leaves a closure in its result that repeats it. Missing
 * access or a store failure gives an empty result, not an error.
 */
#include <Photos/PHAsset.h>

#include <Photos/LibraryAccess.h>
#include <Photos/PHAssetCollection.h>
#include <Photos/PHPhotoLibrary.h>
#include <Photos/store/LibraryListing.h>

#include <algorithm>
#include <memory>
#include <set>

namespace {

using photos::AssetRecord;

// -1, 0 or 1 comparing two assets by one key; 0 for a key assets do not have.
int compareBy(const std::string& key, const AssetRecord& a, const AssetRecord& b)
{
    // Needs only operator<, so one lambda serves dates, sizes and durations alike.
    auto order = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    if (key == "creationDate")
        return order(a.creationDate, b.creationDate);
    if (key == "pixelWidth")
        return order(a.pixelWidth, b.pixelWidth);
    if (key == "pixelHeight")
        return order(a.pixelHeight, b.pixelHeight);
    if (key == "duration")
        return order(a.duration, b.duration);
    if (key == "mediaType")
        return order(int(a.kind), int(b.kind));
    // An unknown key counts as a tie, so the next descriptor decides, or the store's order if none
    // is left.
    return 0;
}

// Sorts (stable over the added order the store gives) and limits per the options.
Ref<PHFetchResult> fetch(std::optional<photos::MediaKind> kind, const Ref<PHFetchOptions>& options,
    const std::function<bool(const AssetRecord&)>& keep)
{
    const auto access = PHPhotoLibrary::authorizationStatusForAccessLevel(PHAccessLevel::ReadWrite);
    if (access != PHAuthorizationStatus::Authorized && access != PHAuthorizationStatus::Limited && !photos::processOwnsLibrary())
        return make<PHFetchResult>();
    auto store = photos::currentStore();
    if (!store)
        return make<PHFetchResult>();
    auto records = store.value()->assets(kind);
    if (!records)
        return make<PHFetchResult>();
    std::vector<AssetRecord> rows;
    // An empty keep accepts every row. The filter sees the row before it is moved from, and it
    // runs ahead of the limit, so the limit counts matching rows only.
    for (auto& row : records.value()) {
        if (!keep || keep(row))
            rows.push_back(std::move(row));
    }
    if (options && !options->sortDescriptors().empty()) {
        // The first descriptor that tells two rows apart decides. With pixelWidth descending and
        // widths 4000 and 3000, c is 1 and c > 0 puts the 4000 row first; equal widths fall
        // through to the next descriptor.
        std::stable_sort(rows.begin(), rows.end(), [&](const AssetRecord& a, const AssetRecord& b) {
            for (const auto& descriptor : options->sortDescriptors()) {
                if (!descriptor)
                    continue;
                const int c = compareBy(descriptor->key(), a, b);
                if (c != 0)
                    return descriptor->ascending() ? c < 0 : c > 0;
            }
            // Full ties must give false: the sort needs a strict ordering, and stability then
            // keeps the rows in store order.
            return false;
        });
    }
    // A limit of 0 means no limit. The size test matters because resize would also grow the list:
    // 3 rows with a limit of 10 must stay 3, not gain 7 blank records.
    if (options && options->fetchLimit() > 0 && rows.size() > options->fetchLimit())
        rows.resize(options->fetchLimit());
    std::vector<Ref<PHAsset>> assets;
    assets.reserve(rows.size());
    for (auto& row : rows)
        assets.push_back(make<PHAsset>(std::move(row)));
    auto result = make<PHFetchResult>(std::move(assets));
    // Captured by value, since the closure outlives this call. Running it goes through the access
    // check and currentStore again, so it follows a changed authorisation or device root.
    result->setQuery([kind, options, keep] { return fetch(kind, options, keep); });
    return result;
}

} // namespace

Ref<PHFetchResult> PHAsset::fetchAssetsWithMediaType(PHAssetMediaType mediaType, const Ref<PHFetchOptions>& options)
{
    switch (mediaType) {
    case PHAssetMediaType::Image:
        return fetch(photos::MediaKind::image, options, nullptr);
    case PHAssetMediaType::Video:
        return fetch(photos::MediaKind::video, options, nullptr);
    case PHAssetMediaType::Unknown:
    case PHAssetMediaType::Audio:
        break;
    }
    return make<PHFetchResult>(); // the library holds no assets of these kinds
}

Ref<PHFetchResult> PHAsset::fetchAssetsWithOptions(const Ref<PHFetchOptions>& options)
{
    return fetch(std::nullopt, options, nullptr);
}

Ref<PHFetchResult> PHAsset::fetchAssetsWithLocalIdentifiers(const std::vector<std::string>& identifiers,
    const Ref<PHFetchOptions>& options)
{
    // Shared so that copies of the filter, including the one kept in the query, use one set.
    // Duplicate identifiers collapse and unknown ones match nothing; the order of the list has no
    // effect on the result.
    auto wanted = std::make_shared<const std::set<std::string>>(identifiers.begin(), identifiers.end());
    return fetch(std::nullopt, options, [wanted](const AssetRecord& row) { return wanted->count(row.localIdentifier) > 0; });
}

Ref<PHFetchResult> PHAsset::fetchAssetsInAssetCollection(const Ref<PHAssetCollection>& collection, const Ref<PHFetchOptions>& options)
{
    if (!collection)
        return make<PHFetchResult>();
    // Only the subtype selects the assets; the collection's type and title play no part.
    switch (collection->assetCollectionSubtype()) {
    case PHAssetCollectionSubtype::smartAlbumUserLibrary:
        return fetch(std::nullopt, options, nullptr);
    case PHAssetCollectionSubtype::smartAlbumVideos:
        return fetch(photos::MediaKind::video, options, nullptr);
    default:
        break;
    }
    // Nothing is marked a favourite or a screenshot: those albums stay empty, but still follow
    // the library (their results re-fetch like any other).
    return fetch(std::nullopt, options, [](const AssetRecord&) { return false; });
}

Ref<PHFetchResult> PHAsset::fetchKeyAssetsInAssetCollection(const Ref<PHAssetCollection>& collection, const Ref<PHFetchOptions>& options)
{
    // Fetched without options so that the rows stay in the order they were added, which makes the
    // last one the newest.
    auto all = fetchAssetsInAssetCollection(collection, nullptr);
    auto newest = all->lastObject();
    auto result = make<PHFetchResult>(newest ? std::vector<Ref<PHAsset>> { newest } : std::vector<Ref<PHAsset>> {});
    // Set on the narrowed result so that a refresh picks the newest asset again instead of
    // returning the whole collection.
    result->setQuery([collection, options] { return fetchKeyAssetsInAssetCollection(collection, options); });
    return result;
}

PHAssetMediaType PHAsset::mediaType() const
{
    // Every kind other than video reads as an image.
    return m_record.kind == photos::MediaKind::video ? PHAssetMediaType::Video : PHAssetMediaType::Image;
}

Ref<NSURL> PHAsset::fileURL() const
{
    return NSURL::fileURLWithPath(photos::PhotoStore::deviceFile(m_record));
}

std::string PHAsset::description() const
{
    return "<PHAsset " + m_record.localIdentifier + " mediaType=" + std::to_string(long(mediaType())) + " " + std::to_string(m_record.pixelWidth)
        + "x" + std::to_string(m_record.pixelHeight) + " duration=" + std::to_string(m_record.duration) + " creationDate="
        + photos::iso8601(m_record.creationDate) + " file=" + m_record.fileName + ">";
}
