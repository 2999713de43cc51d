/*
 * Gives the Photos code one open PhotoStore for the current device root and translates between
 * store values and Foundation ones. currentStore keeps the open store in a function-local cache
 * behind a mutex and reopens it when the root changes. sourceFile turns a file URL into a host
 * path, and the two libraryError overloads turn failures into NSErrors.
 */
#include <Photos/LibraryAccess.h>

#include <Photos/PhotosTypes.h>

#include <Foundation/Device.h>
#include <Foundation/Faults.h>
#include <Foundation/NSBundle.h>
#include <Foundation/NSDate.h>

#include <mutex>

namespace photos {

bool processOwnsLibrary()
{
    // False without a main bundle; an absent identifier compares unequal too.
    auto bundle = NSBundle::mainBundle();
    return bundle && bundle->bundleIdentifier() == std::optional<std::string>("com.apple.mobileslideshow");
}

StoreResult<std::shared_ptr<PhotoStore>> currentStore()
{
    struct Cache {
        std::mutex lock;
        std::uint64_t generation = 0;
        std::string root;
        std::shared_ptr<PhotoStore> store;
    };
    static Cache cache;

    // Held through the open as well, so threads that arrive together after a root switch open the
    // store once and share it.
    std::lock_guard guard(cache.lock);
    const std::uint64_t generation = Device::rootGeneration();
    const std::string root = Device::root();
    if (cache.store && cache.generation == generation && cache.root == root)
        return cache.store;
    PhotoStore::Options options;
    options.faults.diskFull = [] { return Faults::isOn(Fault::diskFull); };
    options.now = [] { return NSDate::date().timeIntervalSince1970(); };
    auto opened = PhotoStore::open(root, std::move(options));
    if (!opened) {
        // With no store cached, the next call fails the test above and opens again. Callers still
        // holding the old shared_ptr keep that store alive.
        cache.store = nullptr;
        return opened.error();
    }
    cache.store = opened.value();
    // Both values were read before the open, so a root switch during it leaves an outdated
    // generation here and the next call reopens.
    cache.generation = generation;
    cache.root = root;
    return cache.store;
}

Ref<NSError> libraryError(long code, const std::string& description)
{
    return make<NSError>(PHPhotosErrorDomain, code, PlistDictionary { { NSLocalizedDescriptionKey, description } });
}

Ref<NSError> libraryError(const StoreError& error)
{
    long code = PHPhotosErrorInternalError;
    // Stays null in every case but diskFull.
    Ref<NSError> underlying;
    switch (error.code) {
    case StoreErrorCode::sourceMissing:
        code = PHPhotosErrorMissingResource;
        break;
    case StoreErrorCode::sourceUnreadable:
    case StoreErrorCode::notMedia:
    case StoreErrorCode::wrongKind:
    case StoreErrorCode::outsideRoot:
        code = PHPhotosErrorInvalidResource;
        break;
    case StoreErrorCode::diskFull:
        code = PHPhotosErrorNotEnoughSpace;
        underlying = make<NSError>(NSCocoaErrorDomain, NSFileWriteOutOfSpaceError);
        break;
    case StoreErrorCode::fileSystem:
    case StoreErrorCode::corruptIndex:
    case StoreErrorCode::database:
        code = PHPhotosErrorInternalError;
        break;
    }
    PlistDictionary info { { NSLocalizedDescriptionKey, "The photo library could not save the item: " + error.message },
        { "PHStoreErrorCode", storeErrorCodeName(error.code) } };
    return make<NSError>(PHPhotosErrorDomain, code, std::move(info), std::move(underlying));
}

StoreResult<std::filesystem::path> sourceFile(const Ref<NSURL>& url)
{
    if (!url || !url->isFileURL())
        return StoreError { StoreErrorCode::sourceUnreadable, "not a file URL: " + (url ? url->absoluteString() : std::string("(none)")) };
    // Spelled beneath the root only; the store opens it confined there, links and all.
    auto normal = Device::normalizePath(url->path());
    if (!normal)
        return StoreError { StoreErrorCode::outsideRoot, "refusing a path outside the device: " + url->path() };
    // Joined as strings, because the path operator/ would drop the root in front of an absolute
    // right-hand side.
    return std::filesystem::path(Device::root() + *normal);
}

} // namespace photos
