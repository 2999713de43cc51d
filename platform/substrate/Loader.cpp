/*
 * Decides which extension libraries belong in a process and loads them. It lists the library
 * folder, sorts the names, reads each library's filter plist and compares it with the process's
 * bundle identifier and executable name before loading. Every library found ends up in exactly one
 * list of the report, and a failure with one does not stop the next.
 */
#include <substrate/Substrate.h>

#include <Foundation/Device.h>
#include <Foundation/NSBundle.h>
#include <Foundation/NSFileManager.h>
#include <Foundation/NSPathUtilities.h>
#include <Foundation/NSProcessInfo.h>
#include <Foundation/PropertyListFiles.h>

#include <algorithm>
#include <cstdio>
#include <dlfcn.h>

namespace substrate {

namespace {

constexpr std::string_view kLibraryFolder = "/Library/MobileSubstrate/DynamicLibraries";

bool contains(const std::vector<std::string>& list, const std::string& value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

// Items that are not strings are passed over. A missing value or one that is not an array gives an
// empty list.
std::vector<std::string> strings(const PlistValue* array)
{
    std::vector<std::string> out;
    if (!array || !array->asArray())
        return out;
    for (const auto& item : *array->asArray())
        if (auto s = item.asString())
            out.push_back(*s);
    return out;
}

// Null when the plist has no Filter dictionary with at least one kind we understand.
std::optional<Filter> readFilter(const PlistDictionary& plist)
{
    auto it = plist.find("Filter");
    if (it == plist.end() || !it->second.isDictionary())
        return std::nullopt;
    const PlistValue& f = it->second;
    Filter filter;
    // Presence is recorded apart from content: an empty or malformed Bundles list still counts as
    // a condition, one that no process meets.
    if (const PlistValue* bundles = f.find("Bundles")) {
        filter.hasBundles = true;
        filter.bundles = strings(bundles);
    }
    if (const PlistValue* executables = f.find("Executables")) {
        filter.hasExecutables = true;
        filter.executables = strings(executables);
    }
    // Any other value, or none, leaves the stricter rule that every kind present must match.
    if (const PlistValue* mode = f.find("Mode"); mode && mode->asString())
        filter.anyMode = *mode->asString() == "Any";
    if (!filter.hasBundles && !filter.hasExecutables)
        return std::nullopt;
    return filter;
}

} // namespace

bool matches(const Filter& filter, const Process& process)
{
    std::string executable = lastPathComponent(process.executablePath);
    // A process without an identifier matches no bundle, even if a filter lists an empty string.
    bool bundleMatch = filter.hasBundles && !process.bundleIdentifier.empty() && contains(filter.bundles, process.bundleIdentifier);
    bool executableMatch = filter.hasExecutables && contains(filter.executables, executable);
    if (filter.anyMode)
        return bundleMatch || executableMatch;
    // Without this, the last line would be true for a filter with no conditions and the library
    // would load everywhere.
    if (!filter.hasBundles && !filter.hasExecutables)
        return false;
    // A kind that is absent counts as met. With the bundle listed but the executable not, a filter
    // naming both fails here, while "Any" has already accepted it above.
    return (!filter.hasBundles || bundleMatch) && (!filter.hasExecutables || executableMatch);
}

LoadReport loadLibraries(const Process& process)
{
    LoadReport report;
    auto names = NSFileManager::defaultManager()->contentsOfDirectoryAtPath(kLibraryFolder, nullptr);
    // A folder that cannot be listed gives an empty report, not an error.
    if (!names)
        return report;
    std::vector<std::string> libraries;
    for (const auto& name : *names)
        if (pathExtension(name) == "dylib")
            libraries.push_back(stringByDeletingPathExtension(name));
    // The substrate loads in name order, so the order is the same at every launch.
    std::sort(libraries.begin(), libraries.end());

    for (const auto& library : libraries) {
        std::string base = stringByAppendingPathComponent(std::string(kLibraryFolder), library);
        std::string plistPath = base + ".plist";
        // Checked before reading, so that a missing plist counts as skipped and only one that
        // exists but cannot be used is an error.
        if (!NSFileManager::defaultManager()->fileExistsAtPath(plistPath)) {
            report.skipped.push_back(library);
            continue;
        }
        Ref<NSError> error;
        auto plist = PlistFile::read(plistPath, &error, PlistFile::filterLimit);
        if (!plist || !plist->asDictionary()) {
            report.errors.push_back(library + ": unreadable filter plist" + (error ? " (" + error->localizedDescription() + ")" : std::string()));
            continue;
        }
        auto filter = readFilter(*plist->asDictionary());
        if (!filter || !matches(*filter, process)) {
            report.skipped.push_back(library);
            continue;
        }
        std::string why;
        if (!Device::loadLibrary(base + ".dylib", why)) {
            report.errors.push_back(library + ": " + why);
            continue;
        }
        report.loaded.push_back(library);
    }
    for (const auto& line : report.errors)
        std::fprintf(stderr, "MS:Error: %s\n", line.c_str());
    return report;
}

// A main bundle without an identifier leaves it empty, so only an Executables condition can match.
// The path stays empty if there are no arguments.
LoadReport loadLibrariesForCurrentProcess()
{
    Process process;
    process.bundleIdentifier = NSBundle::mainBundle()->bundleIdentifier().value_or("");
    auto arguments = NSProcessInfo::processInfo()->arguments();
    if (!arguments.empty())
        process.executablePath = arguments[0];
    return loadLibraries(process);
}

} // namespace substrate
