#include "PhotoLibrarySummary.h"

#include <common/Json.h>

#include <Photos/PhotoLibraryListing.h>

PhotoLibrarySummary PhotoLibrarySummary::fromListing(const std::string& json)
{
    PhotoLibrarySummary summary;
    auto listing = JsonValue::parse(json);
    if (!listing || !listing->asArray())
        return summary;
    for (const auto& asset : *listing->asArray()) {
        auto* kind = asset.find("kind");
        auto* file = asset.find("file");
        if (!kind || !kind->asString())
            continue;
        ++summary.itemCount;
        if (*kind->asString() == "video")
            ++summary.videoCount;
        else if (*kind->asString() == "image" && file && file->asString())
            summary.newestPhoto = *file->asString(); // listed in added order: the last one wins
    }
    return summary;
}

PhotoLibrarySummary PhotoLibrarySummary::read()
{
    auto json = Photos::libraryListingJSON(nullptr);
    return json ? fromListing(*json) : PhotoLibrarySummary {};
}
