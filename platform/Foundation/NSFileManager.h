#pragma once
// Files and folders on device paths (see Device.h for how they map and why nothing can leave
// the device root). Every operation may be called from any thread.
//
// Failures return false / nothing and, when asked, an NSError (NSCocoaErrorDomain, the POSIX
// error beneath). Operations that write (create, copy, move) fail with
// NSFileWriteOutOfSpaceError while the disk-full fault is on, leaving what exists untouched;
// removing still works, as on a full device.
//
// Links: a path is read through the links in it; removeItem and moveItem act on a final link
// itself, never on what it points to.
#include <Foundation/NSData.h>
#include <Foundation/NSDate.h>
#include <Foundation/NSError.h>
#include <Foundation/NSSearchPaths.h>
#include <Foundation/NSURL.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct NSFileAttributes {
    enum class Type { regular, directory, other };
    std::uint64_t fileSize = 0;
    NSDate fileModificationDate;
    Type fileType = Type::other;
    unsigned filePosixPermissions = 0;
};

class NSFileManager : public NSObject {
public:
    OBJC_CLASS(NSFileManager, NSObject)

    static Ref<NSFileManager> defaultManager();

    bool fileExistsAtPath(std::string_view path) const;
    bool fileExistsAtPath(std::string_view path, bool* isDirectory) const;

    // With intermediates every missing folder on the way is made and an existing folder is
    // success; without, the parent must exist and the folder must not. Something other than a
    // folder in the way is an error. Attributes are accepted and ignored.
    bool createDirectoryAtPath(std::string_view path, bool withIntermediateDirectories, const PlistDictionary* attributes, Ref<NSError>* error) const;
    bool createDirectoryAtURL(const Ref<NSURL>& url, bool withIntermediateDirectories, const PlistDictionary* attributes, Ref<NSError>* error) const;
    // Writes `contents` (null = empty) atomically, replacing a file there.
    bool createFileAtPath(std::string_view path, const Ref<NSData>& contents, const PlistDictionary* attributes) const;
    Ref<NSData> contentsAtPath(std::string_view path) const;

    // A folder goes with everything in it. The device root itself cannot be removed.
    bool removeItemAtPath(std::string_view path, Ref<NSError>* error) const;
    bool removeItemAtURL(const Ref<NSURL>& url, Ref<NSError>* error) const;

    // Names (not paths), sorted, without "." and "..".
    std::optional<std::vector<std::string>> contentsOfDirectoryAtPath(std::string_view path, Ref<NSError>* error) const;

    // The destination must not exist (NSFileWriteFileExistsError). Folders are copied whole.
    bool copyItemAtPath(std::string_view source, std::string_view destination, Ref<NSError>* error) const;
    bool copyItemAtURL(const Ref<NSURL>& source, const Ref<NSURL>& destination, Ref<NSError>* error) const;
    bool moveItemAtPath(std::string_view source, std::string_view destination, Ref<NSError>* error) const;
    bool moveItemAtURL(const Ref<NSURL>& source, const Ref<NSURL>& destination, Ref<NSError>* error) const;

    std::optional<NSFileAttributes> attributesOfItemAtPath(std::string_view path, Ref<NSError>* error) const;

    // The folders of NSSearchPathForDirectoriesInDomains as folder URLs.
    std::vector<Ref<NSURL>> URLsForDirectory(unsigned long directory, unsigned long domainMask) const;
    Ref<NSURL> temporaryDirectory() const;
};
