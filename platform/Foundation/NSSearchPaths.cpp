/*
 * Works out the process's home from the main bundle's identifier and builds the standard folder
 * paths from it. Asking for the home also creates its folders, so the temporary directory and
 * expanded user paths depend on that step. The domain search joins a base for each requested
 * domain with the folder for the directory kind.
 */
#include <Foundation/Device.h>
#include <Foundation/NSBundle.h>
#include <Foundation/NSFileManager.h>
#include <Foundation/NSPathUtilities.h>
#include <Foundation/NSSearchPaths.h>

#include <mutex>

namespace {

void ensureContainer(const std::string& home)
{
    // Once per home and device root; the file manager calls below are cheap but not free.
    static std::mutex lock;
    static std::uint64_t doneGeneration = ~std::uint64_t(0);
    static std::string* doneHome = new std::string;
    std::uint64_t generation = Device::rootGeneration();
    // Held while the folders are made, so a second thread gets its home only after that attempt.
    // The mutex is not recursive: nothing called below may ask for the home again.
    std::lock_guard guard(lock);
    if (generation == doneGeneration && *doneHome == home)
        return;
    auto fm = NSFileManager::defaultManager();
    for (const char* sub : { "Documents", "Library/Caches", "Library/Preferences", "tmp" })
        fm->createDirectoryAtPath(stringByAppendingPathComponent(home, sub), true, nullptr, nullptr);
    // Only the latest pair is remembered, so a changed device root or another home runs the
    // creation again.
    doneGeneration = generation;
    *doneHome = home;
}

// The folder below a domain's base for a directory kind; empty when the domain has none.
std::string subfolder(unsigned long directory, unsigned long domain)
{
    switch (directory) {
    case NSDocumentDirectory:
        return domain == NSUserDomainMask ? "Documents" : "";
    case NSLibraryDirectory:
        return "Library";
    case NSCachesDirectory:
        return "Library/Caches";
    case NSApplicationSupportDirectory:
        return "Library/Application Support";
    case NSApplicationDirectory:
        return "Applications";
    default:
        return "";
    }
}

} // namespace

std::string NSContainerPathForBundleIdentifier(const std::string& bundleIdentifier)
{
    if (bundleIdentifier.empty())
        return "/var/mobile";
    return "/var/mobile/Containers/Data/Application/" + bundleIdentifier;
}

std::string NSHomeDirectory()
{
    auto identifier = NSBundle::mainBundle()->bundleIdentifier();
    // A bundle identifier with '/' or ".." would name another folder; such a bundle lives in
    // the shared home instead.
    std::string id = identifier.value_or("");
    // Only the whole names "." and ".." are refused: without a '/', an identifier such as "a..b"
    // is an ordinary folder name.
    if (id.find('/') != std::string::npos || id == "." || id == "..")
        id.clear();
    std::string home = NSContainerPathForBundleIdentifier(id);
    ensureContainer(home);
    return home;
}

std::string NSTemporaryDirectory()
{
    return stringByAppendingPathComponent(NSHomeDirectory(), "tmp") + "/";
}

std::vector<std::string> NSSearchPathForDirectoriesInDomains(unsigned long directory, unsigned long domainMask, bool expandTilde)
{
    std::vector<std::string> paths;
    // With NSLibraryDirectory and all domains this yields "~/Library", "/Library" and
    // "/System/Library"; NSDocumentDirectory yields only "~/Documents", because its other domains
    // have an empty subfolder.
    for (unsigned long domain : { NSUserDomainMask, NSLocalDomainMask, NSSystemDomainMask }) {
        if (!(domainMask & domain))
            continue;
        std::string sub = subfolder(directory, domain);
        if (sub.empty())
            continue;
        std::string base = domain == NSUserDomainMask ? "~" : domain == NSLocalDomainMask ? "/" : "/System";
        std::string path = stringByAppendingPathComponent(base, sub);
        paths.push_back(expandTilde ? stringByExpandingTildeInPath(path) : path);
    }
    return paths;
}
