/*
 * Holds the fixed table of app identities and answers lookups by scanning it from the top. A
 * lookup hands back a copy, so the caller may change its identity without touching the table.
 */
#include "AppCatalogue.h"

namespace AppCatalogue {

const std::vector<AppIdentity>& all()
{
    // Built on the first call and kept until the process ends, so the returned reference stays
    // valid.
    static const std::vector<AppIdentity> apps {
        { "photos", "/Applications/MobileSlideshow.app/MobileSlideshow", "/Applications/MobileSlideshow.app",
            "com.apple.mobileslideshow", "MobileSlideshow" },
        { "settings", "/Applications/Preferences.app/Preferences", "/Applications/Preferences.app", "com.apple.Preferences",
            "Preferences" },
        { "springboard", "/System/Library/CoreServices/SpringBoard.app/SpringBoard", "/System/Library/CoreServices/SpringBoard.app",
            "com.apple.springboard", "SpringBoard" },
        { "tavikd", "/usr/libexec/tavikd", "", "", "tavikd" },
    };
    return apps;
}

std::optional<AppIdentity> find(const std::string& nameOrPath)
{
    for (const auto& app : all()) {
        if (app.name == nameOrPath || app.executablePath == nameOrPath)
            return app;
    }
    return std::nullopt;
}

std::optional<AppIdentity> forHostExecutable(const std::string& fileName)
{
    for (const auto& app : all()) {
        // Compares the bare file name: "Preferences" gives settings, while a full path gives
        // nothing.
        if (app.hostExecutable == fileName)
            return app;
    }
    return std::nullopt;
}

} // namespace AppCatalogue
