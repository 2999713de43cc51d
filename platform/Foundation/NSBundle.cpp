/*
 * Finds a bundle's resources, Info.plist values and localized strings on the device, and keeps the
 * process's main bundle. Process-wide state (host path, current main bundle, preferred languages)
 * sits behind one lock, and each bundle's loaded files behind another in its Cache. Lookups go
 * from the public method through infoDictionary or the table cache, which read the disk only on
 * first use. Files that change later are therefore seen only through a new bundle object.
 */
#include <Foundation/Device.h>
#include <Foundation/NSBundle.h>
#include <Foundation/NSFileManager.h>
#include <Foundation/NSPathUtilities.h>
#include <Foundation/NSProcessInfo.h>
#include <Foundation/PropertyListFiles.h>
#include <Foundation/StringsFile.h>

#include "FileIO.h"

#include <algorithm>
#include <map>
#include <mutex>

// Held by pointer, so const lookups can fill it without mutable members. The lock guards the other
// fields.
struct NSBundle::Cache {
    std::mutex lock;
    bool infoLoaded = false;
    PlistDictionary info;
    // (language, table) -> table; an absent or unreadable file is cached as nothing.
    std::map<std::pair<std::string, std::string>, std::optional<StringsTable>> tables;
};

namespace {

struct MainBundleState {
    std::mutex lock;
    std::string path; // empty: not set by the host
    Ref<NSBundle> bundle;
    std::uint64_t generation = 0;
    std::vector<std::string> languages { "en" };
};

MainBundleState& mainState()
{
    static MainBundleState* shared = new MainBundleState;
    return *shared;
}

} // namespace

NSBundle::NSBundle(std::string path)
    : m_path(std::move(path))
    , m_cache(std::make_unique<Cache>())
{
}

// Defined here because destroying the unique_ptr needs the complete Cache type, which the header
// only declares.
NSBundle::~NSBundle() = default;

// Answers the shared bundle, rebuilding it when the path or the device root generation differs
// from the one it was made for. The rebuild drops cached tables and Info.plist values; callers
// still holding the old Ref keep the old object.
Ref<NSBundle> NSBundle::mainBundle()
{
    auto& s = mainState();
    std::string path;
    {
        std::lock_guard guard(s.lock);
        path = s.path;
    }
    if (path.empty()) {
        auto arguments = NSProcessInfo::processInfo()->arguments();
        // With arguments[0] "/Applications/A.app/A" the bundle is "/Applications/A.app"; a missing
        // or relative argument gives "/".
        path = arguments.empty() || !arguments[0].starts_with('/') ? "/" : stringByDeletingLastPathComponent(arguments[0]);
    }
    std::uint64_t generation = Device::rootGeneration();
    std::lock_guard guard(s.lock);
    if (!s.bundle || s.bundle->bundlePath() != path || s.generation != generation) {
        s.bundle = make<NSBundle>(path);
        s.generation = generation;
    }
    return s.bundle;
}

// Each call makes a separate bundle with an empty cache, so nothing loaded is shared between two
// bundles for the same path.
Ref<NSBundle> NSBundle::bundleWithPath(std::string_view path)
{
    auto normal = Device::normalizePath(path);
    bool isDirectory = false;
    if (!normal || !NSFileManager::defaultManager()->fileExistsAtPath(*normal, &isDirectory) || !isDirectory)
        return nullptr;
    return make<NSBundle>(*normal);
}

void NSBundle::setMainBundlePath(std::string_view path)
{
    auto& s = mainState();
    std::lock_guard guard(s.lock);
    // An empty path stays empty, which mainBundle reads as not set; a path that cannot be
    // normalised becomes "/".
    s.path = path.empty() ? "" : Device::normalizePath(path).value_or("/");
    s.bundle = nullptr;
}

void NSBundle::setPreferredLanguages(std::vector<std::string> languages)
{
    auto& s = mainState();
    std::lock_guard guard(s.lock);
    // No table cache needs clearing: tables are keyed by language, so the next lookup simply asks
    // for other keys.
    s.languages = std::move(languages);
}

std::vector<std::string> NSBundle::preferredLanguages()
{
    auto& s = mainState();
    std::lock_guard guard(s.lock);
    return s.languages;
}

const PlistDictionary& NSBundle::infoDictionary() const
{
    // Loading happens under the lock, so concurrent first callers wait and the file is read once.
    // A failed read also counts as loaded and is not retried.
    std::lock_guard guard(m_cache->lock);
    if (!m_cache->infoLoaded) {
        m_cache->info = NSDictionary::dictionaryWithContentsOfFile(stringByAppendingPathComponent(m_path, "Info.plist")).value_or(PlistDictionary {});
        m_cache->infoLoaded = true;
    }
    // Never changed again once loaded, so handing out the reference is safe.
    return m_cache->info;
}

// The pointer leads into the bundle's own cache, so it is valid only while the bundle object
// lives.
const PlistValue* NSBundle::objectForInfoDictionaryKey(std::string_view key) const
{
    auto& info = infoDictionary();
    auto it = info.find(key);
    return it == info.end() ? nullptr : &it->second;
}

std::optional<std::string> NSBundle::bundleIdentifier() const
{
    auto* value = objectForInfoDictionaryKey("CFBundleIdentifier");
    if (!value || !value->asString())
        return std::nullopt;
    return *value->asString();
}

std::optional<std::string> NSBundle::executablePath() const
{
    auto* value = objectForInfoDictionaryKey("CFBundleExecutable");
    if (!value || !value->asString() || value->asString()->empty())
        return std::nullopt;
    return stringByAppendingPathComponent(m_path, *value->asString());
}

std::optional<std::string> NSBundle::pathForResource(std::string_view name, std::string_view type) const
{
    return pathForResource(name, type, "");
}

std::optional<std::string> NSBundle::pathForResource(std::string_view name, std::string_view type, std::string_view subpath) const
{
    if (name.empty())
        return std::nullopt;
    std::string file(name);
    // Name "a.png" with type "png" stays as it is, while "a.b" with type "png" becomes "a.b.png".
    if (!type.empty() && pathExtension(file) != type)
        file = stringByAppendingPathExtension(file, type);
    std::string folder = subpath.empty() ? m_path : stringByAppendingPathComponent(m_path, subpath);
    std::string path = stringByAppendingPathComponent(folder, file);
    bool isDirectory = false;
    // isDirectory is not consulted, so a folder with the right name is found as well.
    if (!NSFileManager::defaultManager()->fileExistsAtPath(path, &isDirectory))
        return std::nullopt;
    return path;
}

// Builds the list of languages without duplicates, then returns the first table entry found for
// the key. With preferred languages "pt-BR" and "en" and development region "en", the order is
// pt-BR, pt, en, Base. A table that exists but lacks the key does not end the search.
std::string NSBundle::localizedStringForKey(std::string_view key, std::string_view value, std::string_view table) const
{
    std::string tableName = table.empty() ? "Localizable" : std::string(table);
    std::vector<std::string> languages;
    auto addLanguage = [&](const std::string& language) {
        if (!language.empty() && std::find(languages.begin(), languages.end(), language) == languages.end())
            languages.push_back(language);
    };
    for (auto& language : preferredLanguages()) {
        addLanguage(language);
        if (size_t cut = language.find_first_of("-_"); cut != std::string::npos)
            addLanguage(language.substr(0, cut));
    }
    // Must come before the cache lock below: this call reaches infoDictionary, which takes the
    // same non-recursive mutex and would deadlock.
    if (auto* region = objectForInfoDictionaryKey("CFBundleDevelopmentRegion"); region && region->asString())
        addLanguage(*region->asString());
    addLanguage("Base");
    addLanguage("en");

    std::lock_guard guard(m_cache->lock);
    for (auto& language : languages) {
        auto slot = m_cache->tables.find({ language, tableName });
        if (slot == m_cache->tables.end()) {
            std::string path = m_path + "/" + language + ".lproj/" + tableName + ".strings";
            std::optional<StringsTable> loaded;
            PlistData bytes;
            if (Foundation::detail::readDeviceFile(path, bytes, PlistFile::catalogueLimit) == 0)
                loaded = parseStringsFile(bytes);
            // Stored even when loading failed, so a missing table costs one read attempt per
            // bundle rather than one per lookup.
            slot = m_cache->tables.emplace(std::make_pair(language, tableName), std::move(loaded)).first;
        }
        if (slot->second) {
            if (auto it = slot->second->find(key); it != slot->second->end())
                return it->second;
        }
    }
    return value.empty() ? std::string(key) : std::string(value);
}

std::string NSLocalizedString(std::string_view key, std::string_view)
{
    return NSBundle::mainBundle()->localizedStringForKey(key, "", "");
}
