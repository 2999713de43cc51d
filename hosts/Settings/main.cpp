// The Settings app ("/Applications/Preferences.app/Preferences"): a root list with the system
// rows and one row per installed settings bundle.
#include "SettingsBundles.h"

#include <common/HostApp.h>
#include <common/TitledPageController.h>

#include <Foundation/Log.h>
#include <UIKit/UIWindow.h>

namespace {

class SettingsApp : public HostApp {
public:
    SettingsApp() : HostApp(*AppCatalogue::find("settings")) { }

    Ref<UIWindow> buildInterface() override
    {
        std::vector<std::string> rows { "General", "Display & Brightness", "Privacy & Security" };
        auto bundles = SettingsBundles::installed();
        for (const auto& bundle : bundles) {
            rows.push_back(bundle.displayName);
            Log::print("[Settings]: found settings bundle " + bundle.name);
        }
        m_window = make<UIWindow>();
        m_window->setRootViewController(make<TitledPageController>("Settings", rows));
        m_window->makeKeyAndVisible();
        return m_window;
    }

private:
    Ref<UIWindow> m_window;
};

} // namespace

int main(int argc, char** argv)
{
    SettingsApp app;
    return runHostApp(app, argc, argv);
}
