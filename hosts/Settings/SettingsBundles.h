#pragma once
// The settings bundles installed on the device: every "<Name>.bundle" folder in
// "/var/LIY/Quorvane/Preferences/", in name order. The Settings app lists one row for each;
// opening one (loading its library and showing its first page) is the next step of the app.
#include <optional>
#include <string>
#include <vector>

struct SettingsBundle {
    std::string name;        // "TavikPrefs"
    std::string path;        // device path of the .bundle folder
    std::string displayName; // CFBundleDisplayName, else the name
    std::optional<std::string> executablePath; // device path of its library, when Info.plist names one
};

namespace SettingsBundles {

inline constexpr const char* folder = "/var/LIY/Quorvane/Preferences";

std::vector<SettingsBundle> installed();

} // namespace SettingsBundles
