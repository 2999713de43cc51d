#include "TavikEntry.h"

#include "AlbumsHooks.h"
#include "LauncherState.h"

#include <Foundation/NSBundle.h>
#include <Foundation/NSProcessInfo.h>
#include <QuorvaneKit/QVPrefsManager.h>
#include <Tavik/settings/SettingsKeys.h>
#include <Tavik/ui/ViewSnapshot.h>

#include <string>

void SettingsChanged()
{
    const auto& key = TavikSettings::toggleTavik;
    LauncherState::shared().enabled = QVPrefsManager::sharedInstance()->boolForKey(std::string(key.key), key.boolDefault, std::string(key.domain));
}

void TavikLoad()
{
    // The library's view methods join the runtime as soon as it is loaded, like a category,
    // whatever the filter decides below.
    installViewCategory();
    auto arguments = NSProcessInfo::processInfo()->arguments();
    std::string executable = arguments.empty() ? std::string() : arguments[0];
    // Daemons and other processes without an app: stay inert, read nothing.
    if (executable.find("/Application") == std::string::npos && executable.find("SpringBoard.app") == std::string::npos)
        return;
    SettingsChanged();
    if (!LauncherState::shared().enabled)
        return;
    if (NSBundle::mainBundle()->bundleIdentifier().value_or("") != "com.apple.mobileslideshow")
        return;
    installAlbumsHooks();
}

// The image's one initialiser.
__attribute__((constructor)) static void TavikInitialiser()
{
    TavikLoad();
}
