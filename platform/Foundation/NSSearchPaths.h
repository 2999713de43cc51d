#pragma once
// The app's home and the standard folders in it, as device paths.
//
// Container layout: a process whose main bundle has an identifier lives in
//   /var/mobile/Containers/Data/Application/<bundle identifier>/
// with Documents/, Library/ (Caches/, Preferences/) and tmp/; a process without one (a daemon,
// or before the host set the main bundle) uses "/var/mobile" the same way. The folders are
// created on demand, the first time the home is asked for under the current device root.
//
// NSSearchPathForDirectoriesInDomains answers in domain order (user, local, system); without
// tilde expansion the user domain's entries start with "~".
#include <string>
#include <vector>

enum NSSearchPathDirectory : unsigned long {
    NSApplicationDirectory = 1,
    NSLibraryDirectory = 5,
    NSDocumentDirectory = 9,
    NSCachesDirectory = 13,
    NSApplicationSupportDirectory = 14,
};

enum NSSearchPathDomainMask : unsigned long {
    NSUserDomainMask = 1,
    NSLocalDomainMask = 2,
    NSNetworkDomainMask = 4,
    NSSystemDomainMask = 8,
    NSAllDomainsMask = 0x0ffff,
};

// The container of an app with this bundle identifier ("/var/mobile" for an empty one).
std::string NSContainerPathForBundleIdentifier(const std::string& bundleIdentifier);
// The current process's home (no trailing slash); created with its folders on demand.
std::string NSHomeDirectory();
// The home's tmp folder, ending with "/".
std::string NSTemporaryDirectory();
std::vector<std::string> NSSearchPathForDirectoriesInDomains(unsigned long directory, unsigned long domainMask, bool expandTilde);
