#pragma once
// The apps of the device: how a scenario names them, the device path of each executable
// (NSProcessInfo arguments[0] inside it), its bundle and the file name of the host executable
// that plays it. Shared by the simulator (which launches them) and the hosts (which take on
// the identity).
#include <optional>
#include <string>
#include <vector>

struct AppIdentity {
    std::string name;             // "photos", "settings", "springboard", "tavikd"
    std::string executablePath;   // device path, arguments[0]
    std::string bundlePath;       // device path of the .app folder; empty for a daemon
    std::string bundleIdentifier; // empty for a daemon
    std::string hostExecutable;   // the host program's file name
};

namespace AppCatalogue {

const std::vector<AppIdentity>& all();
// By scenario name ("photos") or by executable device path ("/usr/libexec/tavikd").
std::optional<AppIdentity> find(const std::string& nameOrPath);
// The identity a host program plays, by its own file name.
std::optional<AppIdentity> forHostExecutable(const std::string& fileName);

} // namespace AppCatalogue
