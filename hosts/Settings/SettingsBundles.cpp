/*
 * Turns loader entries into SettingsBundle records and, on demand, a record into a live page.
 * installed walks the loader folder and passes each property list to readEntry, which combines the
 * entry's values with those of the bundle's own Info dictionary. No bundle code is loaded at that
 * stage; open does that later for one chosen bundle, using the executable path and class name
 * gathered earlier.
 */
#include "SettingsBundles.h"

#include <Foundation/Device.h>
#include <Foundation/Log.h>
#include <Foundation/NSBundle.h>
#include <Foundation/NSFileManager.h>
#include <Foundation/PropertyListFiles.h>
#include <ObjC/runtime.h>
#include <UIKit/UIViewController.h>

#include <algorithm>
#include <dlfcn.h>

namespace SettingsBundles {

namespace {

// Null stands both for a missing key and for a value that is not a string, so callers treat the
// two alike.
const std::string* stringIn(const PlistValue& dictionary, std::string_view key)
{
    const PlistValue* value = dictionary.find(key);
    return value ? value->asString() : nullptr;
}

std::optional<SettingsBundle> readEntry(const std::string& entryPath)
{
    auto root = PlistFile::read(entryPath, nullptr, PlistFile::storeLimit);
    const PlistValue* entry = root && root->isDictionary() ? root->find("entry") : nullptr;
    const std::string* name = entry ? stringIn(*entry, "bundle") : nullptr;
    // The name has to be a single path component because the default path is built from it.
    if (!name || name->empty() || name->find('/') != std::string::npos) {
        Log::print("[Settings]: the loader entry " + entryPath + " names no bundle");
        return std::nullopt;
    }
    SettingsBundle found;
    found.name = *name;
    const std::string* path = stringIn(*entry, "bundlePath");
    // Without "bundlePath", the name "TavikPrefs" leads to "TavikPrefs.bundle" inside the default
    // folder.
    found.path = path ? *path : std::string(folder) + "/" + *name + ".bundle";
    auto bundle = NSBundle::bundleWithPath(found.path);
    if (!bundle) {
        Log::print("[Settings]: no settings bundle at " + found.path);
        return std::nullopt;
    }
    const std::string* label = stringIn(*entry, "label");
    const PlistValue* display = bundle->objectForInfoDictionaryKey("CFBundleDisplayName");
    // The entry's own label wins, then the bundle's display name if it is a string, then the
    // bundle name, so a row has a text to fall back on.
    found.label = label ? *label : display && display->asString() ? *display->asString() : found.name;
    // The icon is relative to the bundle folder. A value with ".." anywhere in it is ignored and
    // the row simply has no icon.
    if (const std::string* icon = stringIn(*entry, "icon"); icon && icon->find("..") == std::string::npos)
        found.iconPath = found.path + "/" + *icon;
    found.executablePath = bundle->executablePath();
    const PlistValue* principal = bundle->objectForInfoDictionaryKey("NSPrincipalClass");
    const std::string* detail = stringIn(*entry, "detail");
    // The bundle's principal class comes before the entry's "detail". With neither, the name stays
    // empty and the entry is still listed.
    found.principalClass = principal && principal->asString() ? *principal->asString() : detail ? *detail : "";
    return found;
}

} // namespace

std::vector<SettingsBundle> installed()
{
    std::vector<SettingsBundle> bundles;
    auto names = NSFileManager::defaultManager()->contentsOfDirectoryAtPath(loaderFolder, nullptr);
    // A loader folder that cannot be listed means no bundles, not an error.
    if (!names)
        return bundles;
    // A directory listing has no promised order, so sorting keeps the rows in the same order from
    // run to run.
    std::vector<std::string> sorted(names->begin(), names->end());
    std::sort(sorted.begin(), sorted.end());
    for (const auto& file : sorted) {
        // The length test comes first because size() - 6 would wrap around for shorter names. It
        // also skips a file named just ".plist".
        if (file.size() <= 6 || file.compare(file.size() - 6, 6, ".plist") != 0)
            continue;
        if (auto bundle = readEntry(std::string(loaderFolder) + "/" + file))
            bundles.push_back(std::move(*bundle));
    }
    return bundles;
}

Ref<UIViewController> open(const SettingsBundle& bundle)
{
    if (!bundle.executablePath) {
        Log::print("[Settings]: the bundle " + bundle.name + " names no library");
        return nullptr;
    }
    std::string why;
    if (!Device::loadLibrary(*bundle.executablePath, why)) {
        Log::print("[Settings]: cannot load " + *bundle.executablePath + ": " + why);
        return nullptr;
    }
    // The library has to be loaded before this, as loading it is what brings in the class. The
    // cast gives null for an object that is not a view controller.
    auto page = std::dynamic_pointer_cast<UIViewController>(objc_createInstance(bundle.principalClass));
    if (!page)
        Log::print("[Settings]: the bundle " + bundle.name + " has no page class \"" + bundle.principalClass + "\"");
    return page;
}

} // namespace SettingsBundles
