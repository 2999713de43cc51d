/*
 * Fetches the current store, reads its assets and hands them to the store-level formatter of the
 * same name; a failure at either step is converted to an NSError and ends the call.
 */
#include <Photos/PhotoLibraryListing.h>

#include <Photos/LibraryAccess.h>
#include <Photos/store/LibraryListing.h>

namespace Photos {

std::optional<std::string> libraryListingJSON(Ref<NSError>* error)
{
    auto store = photos::currentStore();
    if (!store) {
        setError(error, photos::libraryError(store.error()));
        return std::nullopt;
    }
    auto assets = store.value()->assets();
    if (!assets) {
        setError(error, photos::libraryError(assets.error()));
        return std::nullopt;
    }
    return photos::libraryListingJSON(assets.value());
}

} // namespace Photos
