#pragma once
// The settings bundles the Settings app lists: one per loader entry, a property list in
// "/Library/PreferenceLoader/Preferences/" whose "entry" dictionary names the bundle ("bundle",
// with "bundlePath" where it lives, else "/var/LIY/Quorvane/Preferences/<bundle>.bundle"),
// the row's "label" and "icon" (a file in the bundle). Entries are listed in file-name order;
// one that cannot be read, or names no bundle folder, is skipped with one line.
//
// Opening a bundle loads its library (CFBundleExecutable) into the app and makes an instance of
// its principal class (NSPrincipalClass, else the entry's "detail"), which must be a view
// controller. Any failure answers null and writes one line.
#include <ObjC/Ref.h>

#include <optional>
#include <string>
#include <vector>

class UIImage;
class UIViewController;

struct SettingsBundle {
    std::string name;        // "TavikPrefs"
    std::string path;        // device path of the .bundle folder
    std::string label;       // the row's text
    std::optional<std::string> iconPath;       // device path of the row's icon
    std::optional<std::string> executablePath; // device path of its library
    std::string principalClass;                // may be empty
};

namespace SettingsBundles {

inline constexpr const char* loaderFolder = "/Library/PreferenceLoader/Preferences";
inline constexpr const char* folder = "/var/LIY/Quorvane/Preferences";

std::vector<SettingsBundle> installed();
Ref<UIViewController> open(const SettingsBundle& bundle);

} // namespace SettingsBundles
