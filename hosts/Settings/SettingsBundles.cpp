#include "SettingsBundles.h"

#include <Foundation/NSBundle.h>
#include <Foundation/NSFileManager.h>

namespace SettingsBundles {

std::vector<SettingsBundle> installed()
{
    std::vector<SettingsBundle> bundles;
    auto names = NSFileManager::defaultManager()->contentsOfDirectoryAtPath(folder, nullptr);
    if (!names)
        return bundles;
    const std::string suffix = ".bundle";
    for (const auto& entry : *names) {
        if (entry.size() <= suffix.size() || entry.compare(entry.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        std::string path = std::string(folder) + "/" + entry;
        auto bundle = NSBundle::bundleWithPath(path);
        if (!bundle)
            continue;
        SettingsBundle found;
        found.name = entry.substr(0, entry.size() - suffix.size());
        found.path = path;
        auto* display = bundle->objectForInfoDictionaryKey("CFBundleDisplayName");
        found.displayName = display && display->asString() ? *display->asString() : found.name;
        found.executablePath = bundle->executablePath();
        bundles.push_back(std::move(found));
    }
    return bundles;
}

} // namespace SettingsBundles
