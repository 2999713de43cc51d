#pragma once
// A bundle: a folder on the device with an Info.plist and resources ("/Applications/
// MobileSlideshow.app", "/var/LIY/Application Support/Tavik.bundle").
//
//  - mainBundle: the host sets its device path at process start (setMainBundlePath); until
//    then it is the folder of arguments[0], or "/" when there are no arguments.
//  - Info.plist is read once per bundle object; a missing or corrupt one reads as empty.
//    bundleIdentifier is its CFBundleIdentifier, nothing when absent.
//  - resourcePath is the bundle folder itself (a flat iOS bundle).
//  - Localized strings come from "<language>.lproj/<table>.strings" (table "Localizable" when
//    none is named), in either the old-style text form or a property list (StringsFile.h).
//    Languages are tried in order: the preferred ones (setPreferredLanguages, default "en"),
//    each also without its region ("pt" for "pt-BR"), then CFBundleDevelopmentRegion, "Base"
//    and "en"; the first table holding the key answers. A key found nowhere yields `value`,
//    or the key itself when `value` is empty.
// Thread-safe; tables are loaded on first use and kept for the bundle object's life.
#include <Foundation/PlistValue.h>
#include <ObjC/NSObject.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class NSBundle : public NSObject {
public:
    OBJC_CLASS(NSBundle, NSObject)

    static Ref<NSBundle> mainBundle();
    // Null when nothing is at `path` or it is not a folder.
    static Ref<NSBundle> bundleWithPath(std::string_view path);

    // Host side, at process start. Later mainBundle() calls answer the new bundle; an empty
    // path goes back to the folder of arguments[0].
    static void setMainBundlePath(std::string_view path);
    static void setPreferredLanguages(std::vector<std::string> languages);
    static std::vector<std::string> preferredLanguages();

    const std::string& bundlePath() const { return m_path; }
    const std::string& resourcePath() const { return m_path; }
    std::optional<std::string> bundleIdentifier() const;
    // The bundle path joined with CFBundleExecutable; nothing when Info.plist names none.
    std::optional<std::string> executablePath() const;
    const PlistDictionary& infoDictionary() const;
    const PlistValue* objectForInfoDictionaryKey(std::string_view key) const;

    // "<resourcePath>/<subpath>/<name>.<type>" when that file exists; `type` may be empty or
    // already part of `name`.
    std::optional<std::string> pathForResource(std::string_view name, std::string_view type) const;
    std::optional<std::string> pathForResource(std::string_view name, std::string_view type, std::string_view subpath) const;

    std::string localizedStringForKey(std::string_view key, std::string_view value, std::string_view table) const;

    explicit NSBundle(std::string path);
    ~NSBundle() override;

private:
    struct Cache;
    std::string m_path;
    std::unique_ptr<Cache> m_cache;
};

// The device's NSLocalizedString(key, comment): the main bundle's "Localizable" table.
std::string NSLocalizedString(std::string_view key, std::string_view comment = {});
