#pragma once
// The device's photo library: its authorisation and its changes.
//
// Authorisation is read from the device's privacy store (Foundation/PrivacyStore.h, service "photos";
// "photosAddOnly" for the add-only level). Requests ask the user only while the status is
// undetermined (the scripted answer, else the system's prompt, PrivacyStore::setPrompt); their
// handler runs on a global-queue thread.
//
// performChanges(changeBlock, completionHandler):
//   1. On a global-queue thread: add-only access is checked (asking the user when it is
//      undetermined, and going on once the user answered). Without it the block does not run and the completion gets
//      PHPhotosErrorAccessUserDenied (or ...AccessRestricted).
//   2. The change block runs on that thread; the change requests it makes
//      (PHAssetChangeRequest) are collected.
//   3. They are applied as one transaction (see store/PhotoStore.h): all assets appear
//      together, or - on any failure - none, with no file left behind.
//   4. When assets were added, the change observers are told (PHChange.h).
//   5. completionHandler(success, error) runs on a global-queue thread, never the main thread:
//      (true, null) or (false, an NSError in PHPhotosErrorDomain).
// The library owns both blocks until the completion has run. A change block that makes no
// request succeeds. Any thread may call.
#include <Photos/PHChange.h>
#include <Photos/PhotosTypes.h>

#include <Foundation/NSError.h>
#include <ObjC/NSObject.h>

#include <functional>
#include <memory>

class PHPhotoLibrary : public NSObject {
public:
    OBJC_CLASS(PHPhotoLibrary, NSObject)

    using ChangeBlock = std::function<void()>;
    using CompletionHandler = std::function<void(bool success, const Ref<NSError>& error)>;
    using AuthorizationHandler = std::function<void(PHAuthorizationStatus status)>;

    static Ref<PHPhotoLibrary> sharedPhotoLibrary();

    // Read-write status; Limited reads as Authorized here, as on the device.
    static PHAuthorizationStatus authorizationStatus();
    static PHAuthorizationStatus authorizationStatusForAccessLevel(PHAccessLevel accessLevel);
    static void requestAuthorization(AuthorizationHandler handler);
    static void requestAuthorizationForAccessLevel(PHAccessLevel accessLevel, AuthorizationHandler handler);

    void performChanges(ChangeBlock changeBlock, CompletionHandler completionHandler);

    // Observers of committed changes (see PHChange.h), held weakly. Registering one twice does
    // nothing; unregistering one not registered does nothing.
    void registerChangeObserver(const std::shared_ptr<PHPhotoLibraryChangeObserver>& observer);
    void unregisterChangeObserver(const PHPhotoLibraryChangeObserver* observer);

private:
    void notifyObservers();
};
