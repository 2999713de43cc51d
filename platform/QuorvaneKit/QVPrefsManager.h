#pragma once
// QVPrefsManager: the maker's preferences, one property list per domain on the device,
// "/var/mobile/Library/Preferences/<domain>.plist" (a dictionary of key -> value).
//
// Model:
//  - No cache: every read opens the domain's file afresh, because another process (the
//    Settings app, the simulator) may have written it since. sharedInstance() and a plainly
//    constructed manager therefore always see the same values.
//  - A missing, unreadable or corrupt file, or one whose top level is not a dictionary, reads
//    as empty: every key answers its default. The next write starts from an empty dictionary
//    and so replaces the corrupt file. Nothing here ever stops the process on bad input.
//  - Writes are read-modify-write of the whole file, written atomically (a temporary file
//    renamed over the old one), serialised inside the process by one lock.
//  - A domain ID must be a plain file name: empty, "." / "..", or holding "/" is refused
//    (reads give the default, writes fail and log one line).
//  - Typed reads answer only for a stored value of their kind, else the default: booleans and
//    integers read any stored number; a colour is a string of exactly six hexadecimal digits
//    "RRGGBB" (either case), anything else gives the default colour.
//
// Threads: any thread.
#include <Foundation/PlistValue.h>
#include <ObjC/NSObject.h>
#include <UIKit/UIColor.h>

#include <cstdint>
#include <optional>
#include <string>

class QVPrefsManager : public NSObject {
public:
    OBJC_CLASS(QVPrefsManager, NSObject)

    static Ref<QVPrefsManager> sharedInstance();
    QVPrefsManager(); // plain init, over the same values

    // boolForKey:defaultValue:ID:
    bool boolForKey(const std::string& key, bool defaultValue, const std::string& ID) const;
    // setBool:forKey:ID: (a failed write logs one line; see setObject for the result)
    void setBool(bool value, const std::string& key, const std::string& ID);
    // colourForKey:defaultColour:ID: - never absent. A default that is not six hex digits
    // either gives opaque black.
    UIColor colourForKey(const std::string& key, const std::string& defaultColour, const std::string& ID) const;

    std::int64_t integerForKey(const std::string& key, std::int64_t defaultValue, const std::string& ID) const;
    std::string stringForKey(const std::string& key, const std::string& defaultValue, const std::string& ID) const;

    // The stored value as it is in the file; nothing when absent (or the file is unreadable).
    std::optional<PlistValue> objectForKey(const std::string& key, const std::string& ID) const;
    // Stores any property-list value. False when the domain ID is refused or the file cannot
    // be written (the old file is then left as it was).
    [[nodiscard]] bool setObject(const PlistValue& value, const std::string& key, const std::string& ID);
    // Stores the colour's light appearance as "RRGGBB".
    [[nodiscard]] bool setColour(const UIColor& colour, const std::string& key, const std::string& ID);
    [[nodiscard]] bool removeObjectForKey(const std::string& key, const std::string& ID);

    // The device path of a domain's file; nothing for a refused domain ID.
    static std::optional<std::string> pathForDomain(const std::string& ID);
    static constexpr const char* preferencesFolder = "/var/mobile/Library/Preferences";
};
