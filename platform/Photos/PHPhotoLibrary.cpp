/*
 * Maps privacy statuses to library ones, runs change blocks and tells observers about the outcome.
 * A change passes through three queued stages: asking for access, receiving the answer, then
 * applying the change on a queue thread. Applying collects the block's requests, turns each into a
 * creation and hands them all to the store in a single call. Observers sit in one process-wide
 * list behind a mutex, which is released before they are called.
 */
#include <Photos/PHPhotoLibrary.h>

#include <Photos/LibraryAccess.h>
#include <Photos/PHAssetChangeRequest.h>
#include <Photos/PendingChange.h>
#include <Foundation/PrivacyStore.h>

#include <Dispatch/DispatchQueue.h>

#include <mutex>
#include <vector>


namespace {

const char* serviceFor(PHAccessLevel level)
{
    return level == PHAccessLevel::AddOnly ? "photosAddOnly" : "photos";
}

PHAuthorizationStatus toPH(PrivacyStore::Status status)
{
    // Converts by number, so the two enums must keep the same values for the same states; the
    // compiler will not notice if they drift apart.
    return static_cast<PHAuthorizationStatus>(static_cast<long>(status));
}

// Step 1: the error for the add-only access the user decided; null when granted.
Ref<NSError> addAccessError(PrivacyStore::Status status)
{
    switch (status) {
    case PrivacyStore::Status::authorized:
    // Limited access is enough here, since a change only adds assets.
    case PrivacyStore::Status::limited:
        return nullptr;
    case PrivacyStore::Status::restricted:
        return photos::libraryError(PHPhotosErrorAccessRestricted, "Access to the photo library is restricted on this device.");
    case PrivacyStore::Status::denied:
    // Still undecided after asking counts as a refusal, so the change cannot go ahead without a
    // clear grant.
    case PrivacyStore::Status::notDetermined:
        break;
    }
    return photos::libraryError(PHPhotosErrorAccessUserDenied, "The user has denied this app access to the photo library.");
}

struct Observers {
    std::mutex lock;
    std::vector<std::weak_ptr<PHPhotoLibraryChangeObserver>> list;
};

Observers& observers()
{
    // Never deleted, so queue threads that outlast the process's static objects can still lock it.
    static auto* shared = new Observers;
    return *shared;
}

// Steps 2 and 3. `changed` tells whether assets were added.
Ref<NSError> applyChange(const PHPhotoLibrary::ChangeBlock& changeBlock, bool& changed)
{
    photos::PendingChange change;
    {
        // The inner braces end the scope as soon as the block returns, before the collected
        // requests are read.
        photos::ChangeScope scope(change);
        if (changeBlock)
            changeBlock();
    }
    std::vector<photos::AssetCreation> creations;
    for (const auto& request : change.requests) {
        // Stays empty when the request set no creation date, which keeps "no date" distinct from a
        // date of 0 seconds.
        std::optional<double> date;
        if (request->creationDate())
            date = request->creationDate()->timeIntervalSince1970();
        const std::string& identifier = request->placeholderForCreatedAsset()->localIdentifier();
        const auto& source = request->source();
        // A source that already failed ends the whole change here. The store has not been asked
        // for anything yet, so earlier requests in the same block add nothing either.
        if (const auto* problem = std::get_if<photos::StoreError>(&source))
            return photos::libraryError(*problem);
        if (const auto* url = std::get_if<Ref<NSURL>>(&source)) {
            auto file = photos::sourceFile(*url);
            if (!file)
                return photos::libraryError(file.error());
            creations.emplace_back(request->kind(), file.value(), identifier, date);
        } else {
            creations.emplace_back(request->kind(), std::get<std::vector<std::uint8_t>>(source), identifier, date);
        }
    }
    // An empty change succeeds without opening the store, and changed stays false, so observers
    // hear nothing.
    if (creations.empty())
        return nullptr;
    auto store = photos::currentStore();
    if (!store)
        return photos::libraryError(store.error());
    auto done = store.value()->perform(creations);
    if (!done)
        return photos::libraryError(done.error());
    // Set only once the store has accepted the whole batch; each earlier return leaves it false.
    changed = true;
    return nullptr;
}

} // namespace

Ref<PHPhotoLibrary> PHPhotoLibrary::sharedPhotoLibrary()
{
    static Ref<PHPhotoLibrary> shared = make<PHPhotoLibrary>();
    return shared;
}

PHAuthorizationStatus PHPhotoLibrary::authorizationStatus()
{
    const auto status = authorizationStatusForAccessLevel(PHAccessLevel::ReadWrite);
    return status == PHAuthorizationStatus::Limited ? PHAuthorizationStatus::Authorized : status;
}

PHAuthorizationStatus PHPhotoLibrary::authorizationStatusForAccessLevel(PHAccessLevel accessLevel)
{
    return toPH(PrivacyStore::status(serviceFor(accessLevel)));
}

void PHPhotoLibrary::requestAuthorization(AuthorizationHandler handler)
{
    // A null handler is wrapped too, so the user is still asked even if nobody waits for the
    // answer.
    requestAuthorizationForAccessLevel(PHAccessLevel::ReadWrite, [handler = std::move(handler)](PHAuthorizationStatus status) {
        if (handler)
            handler(status == PHAuthorizationStatus::Limited ? PHAuthorizationStatus::Authorized : status);
    });
}

void PHPhotoLibrary::requestAuthorizationForAccessLevel(PHAccessLevel accessLevel, AuthorizationHandler handler)
{
    DispatchQueue::global()->async([accessLevel, handler = std::move(handler)] {
        // The answer is queued again rather than handled in the callback, so the handler runs on a
        // queue thread whichever thread the privacy store answers from.
        PrivacyStore::requestAccessAsync(serviceFor(accessLevel), "photos", [handler](PrivacyStore::Status status) {
            if (handler)
                DispatchQueue::global()->async([handler, status] { handler(toPH(status)); });
        });
    });
}

void PHPhotoLibrary::performChanges(ChangeBlock changeBlock, CompletionHandler completionHandler)
{
    // A strong reference carried through the nested blocks keeps the library alive until
    // notifyObservers and the completion have run, even if the caller lets go of it.
    auto self = ref(this);
    DispatchQueue::global()->async([self, changeBlock = std::move(changeBlock), completionHandler = std::move(completionHandler)] {
        PrivacyStore::requestAccessAsync(serviceFor(PHAccessLevel::AddOnly), "photos", [self, changeBlock, completionHandler](PrivacyStore::Status status) {
            DispatchQueue::global()->async([self, changeBlock, completionHandler, status] {
                Ref<NSError> error = addAccessError(status);
                bool changed = false;
                if (!error)
                    error = applyChange(changeBlock, changed);
                // Comes before the completion handler, so observers have already reacted when the
                // caller learns of success.
                if (changed)
                    self->notifyObservers();
                if (completionHandler)
                    completionHandler(!error, error);
            });
        });
    });
}

void PHPhotoLibrary::registerChangeObserver(const std::shared_ptr<PHPhotoLibraryChangeObserver>& observer)
{
    if (!observer)
        return;
    auto& shared = observers();
    std::lock_guard lock(shared.lock);
    // Expired entries are swept out on each registration, so the list does not grow with observers
    // that vanished without unregistering.
    std::erase_if(shared.list, [](const auto& weak) { return weak.expired(); });
    for (const auto& weak : shared.list) {
        if (weak.lock() == observer)
            return;
    }
    shared.list.push_back(observer);
}

// Takes a raw pointer, so an observer can call it from its own destructor; its weak entry no
// longer locks by then and is dropped as expired.
void PHPhotoLibrary::unregisterChangeObserver(const PHPhotoLibraryChangeObserver* observer)
{
    auto& shared = observers();
    std::lock_guard lock(shared.lock);
    std::erase_if(shared.list, [observer](const auto& weak) {
        auto live = weak.lock();
        return !live || live.get() == observer;
    });
}

void PHPhotoLibrary::notifyObservers()
{
    // The strong copies keep each observer alive until the loop ends. One that is unregistered by
    // an earlier callback in this round is still called, while one registered meanwhile waits for
    // the next change.
    std::vector<std::shared_ptr<PHPhotoLibraryChangeObserver>> live;
    {
        auto& shared = observers();
        std::lock_guard lock(shared.lock);
        for (const auto& weak : shared.list) {
            if (auto observer = weak.lock())
                live.push_back(observer);
        }
    }
    // Called without the lock, so an observer may register or unregister from its callback.
    auto change = make<PHChange>();
    for (const auto& observer : live)
        observer->photoLibraryDidChange(change);
}
