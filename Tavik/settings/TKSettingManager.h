#pragma once
// TKSettingManager: the extension's own small key-value store, kept apart from the maker's
// settings framework. The camera screen keeps its editor switch here ("toggleEditor" in the
// store "TavikSettings"), so the switch changes from inside the running app.
//
// Storage: one XML property-list dictionary per domain ID, at "<Documents>/<ID>.plist" in the
// current process's home; thumbnails at "<Documents>/<ID>_<key>.png" (JPEG bytes at quality
// 1.0 despite the name, as the format has always been).
//
// The object holds no state: every call reads the whole file, and every write is a
// read-modify-write of the whole file, replaced atomically (a temporary file renamed over it).
// Instances are cheap; create one where it is needed. Two writers at the same moment can lose
// one update (the last replacement wins); the system calls the store from the main thread only.
//
// Failures never reach the caller:
//  - an absent domain ID (std::nullopt) makes writes do nothing and reads give their defaults;
//  - a missing or corrupt file reads as empty, and the next write replaces it with a file that
//    holds only what was written since;
//  - a write that fails (a full disk, say) is silent and leaves the file that was there intact;
//  - a stored value that is not a number reads as missing for the number getters.
//
// Thread: any, but see the note on concurrent writers above.
#include <Foundation/PlistValue.h>
#include <ObjC/NSObject.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class UIImage;

// The store a value belongs to; std::nullopt is the absent (nil) ID.
using TKSettingDomain = std::optional<std::string_view>;

class TKSettingManager : public NSObject {
public:
    OBJC_CLASS(TKSettingManager, NSObject)

    // Made once, on first use (thread-safe). The system itself creates fresh instances.
    static Ref<TKSettingManager> sharedInstance();

    // --- Writes: every one replaces the whole file -----------------------------------------
    void setBool(bool value, std::string_view key, TKSettingDomain ID) const;
    // Stored as given; it must be a property-list value.
    void setObject(const PlistValue& object, std::string_view key, TKSettingDomain ID) const;
    // The device's interface stores a 64-bit integer under the name "float"; kept as it is.
    void setFloat(std::int64_t value, std::string_view key, TKSettingDomain ID) const;
    void setInt(std::int32_t value, std::string_view key, TKSettingDomain ID) const;
    void setInteger(std::int64_t value, std::string_view key, TKSettingDomain ID) const;

    // --- Reads --------------------------------------------------------------------------------
    // The stored number's truth; the default only when the key is missing (a stored false
    // stays false).
    bool boolForKey(std::string_view key, bool defaultValue, TKSettingDomain ID) const;
    std::optional<PlistValue> objectForKey(std::string_view key, std::optional<PlistValue> defaultValue, TKSettingDomain ID) const;
    // The three integer getters give the default when the key is missing and also when the
    // stored value reads as 0: a stored 0 cannot be told from "not set".
    std::int64_t floatForKey(std::string_view key, std::int64_t defaultValue, TKSettingDomain ID) const;
    std::int32_t intForKey(std::string_view key, std::int32_t defaultValue, TKSettingDomain ID) const;
    // Read as a 32-bit value and sign-extended, as the device does: the high half of a wider
    // stored number is lost.
    std::int64_t integerForKey(std::string_view key, std::int64_t defaultValue, TKSettingDomain ID) const;

    // Defaults false, nothing, 0, 0, 0.
    bool boolForKey(std::string_view key, TKSettingDomain ID) const { return boolForKey(key, false, ID); }
    std::optional<PlistValue> objectForKey(std::string_view key, TKSettingDomain ID) const { return objectForKey(key, std::nullopt, ID); }
    std::int64_t floatForKey(std::string_view key, TKSettingDomain ID) const { return floatForKey(key, 0, ID); }
    std::int32_t intForKey(std::string_view key, TKSettingDomain ID) const { return intForKey(key, 0, ID); }
    std::int64_t integerForKey(std::string_view key, TKSettingDomain ID) const { return integerForKey(key, 0, ID); }

    // --- Thumbnails ---------------------------------------------------------------------------
    // Writes the image as JPEG (quality 1.0) to the thumbnail path, replacing a file there, and
    // prints the path. Nothing happens for a null image, an image that cannot be encoded or an
    // absent ID; a failed write keeps the old thumbnail.
    void setThumbnailImage(const Ref<UIImage>& image, std::string_view key, TKSettingDomain ID) const;
    // The image in the thumbnail file; without a readable one, the system symbol image named
    // `defaultImage` (null when the symbol table does not know that name either).
    Ref<UIImage> thumbnailImageForKey(std::string_view key, const std::string& defaultImage, TKSettingDomain ID) const;

    // The device paths the store uses; nothing for an absent ID or without a Documents folder.
    static std::optional<std::string> valueFilePath(TKSettingDomain ID);
    static std::optional<std::string> thumbnailPath(std::string_view key, TKSettingDomain ID);

private:
    // The file's entries, or nothing when the key is missing (or the ID absent).
    std::optional<PlistValue> storedValue(std::string_view key, TKSettingDomain ID) const;
    void store(std::string_view key, PlistValue value, TKSettingDomain ID) const;
};
