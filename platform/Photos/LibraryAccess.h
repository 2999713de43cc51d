#pragma once
// Private to Photos: the store of the current device, and how store failures read as NSErrors.
//
// The store is opened on first use and again whenever the device root changes (tests and the
// simulator switch roots); a store that failed to open is tried again on the next call, so a
// repaired index is picked up. Writes check Foundation's disk-full fault. Any thread.
#include <Photos/store/PhotoStore.h>

#include <Foundation/NSError.h>
#include <Foundation/NSURL.h>

#include <memory>
#include <string>

namespace photos {

StoreResult<std::shared_ptr<PhotoStore>> currentStore();

// Whether this process is the Photos app, which owns the library: it reads it without the
// user's authorisation, as on the device.
bool processOwnsLibrary();

// PHPhotosErrorDomain, with the store's message as the localized description; a full disk
// carries the Cocoa out-of-space error beneath it.
Ref<NSError> libraryError(const StoreError& error);
Ref<NSError> libraryError(long code, const std::string& description);

// The host file of a file URL, or the reason it cannot be a source (not a file URL, a path
// the device refuses).
StoreResult<std::filesystem::path> sourceFile(const Ref<NSURL>& url);

} // namespace photos
