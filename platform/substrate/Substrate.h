#pragma once
// The substrate: method hooks (MSHookMessageEx, in <ObjC/runtime.h>) and the loader that puts
// extension libraries into app processes.
//
// At the start of every host process the loader reads the filter plists in the device's
// "/Library/MobileSubstrate/DynamicLibraries/" folder, in name order. "Name.plist" describes
// "Name.dylib" beside it:
//
//   { Filter = { Bundles = ("com.apple.mobileslideshow"); Executables = ("SpringBoard"); Mode = "Any"; }; }
//
// Each filter kind present must match (Bundles: the main bundle's identifier is listed;
// Executables: the executable's file name is listed), unless Mode is "Any", where one match is
// enough. A library without a filter plist, or whose plist has no usable Filter, is not loaded.
// Matching libraries are dlopen'ed, which runs their load-time entry once in this process.
#include <string>
#include <vector>

namespace substrate {

struct Filter {
    bool hasBundles = false;
    bool hasExecutables = false;
    std::vector<std::string> bundles;
    std::vector<std::string> executables;
    bool anyMode = false;
};

struct Process {
    std::string bundleIdentifier;
    std::string executablePath; // device path, arguments[0]
};

bool matches(const Filter& filter, const Process& process);

struct LoadReport {
    std::vector<std::string> loaded;  // library names, in load order
    std::vector<std::string> skipped; // filtered out or without a filter
    std::vector<std::string> errors;  // one line each: unreadable plist, dlopen failure
};

// Loads the matching libraries of the device folder for `process`.
LoadReport loadLibraries(const Process& process);
// The same, for the current process (NSBundle mainBundle, NSProcessInfo arguments[0]).
LoadReport loadLibrariesForCurrentProcess();

} // namespace substrate
