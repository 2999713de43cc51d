// The Settings app ("/Applications/Preferences.app/Preferences"): a navigation stack whose root
// lists the system's rows and one row per installed settings bundle; a bundle's row opens it.
#include "SettingsBundles.h"
#include "SettingsRootViewController.h"

#include <common/HostApp.h>
#include <common/ViewDump.h>

#include <Foundation/Log.h>
#include <UIKit/UINavigationController.h>
#include <UIKit/UISwitch.h>
#include <UIKit/UIWindow.h>

namespace {

class SettingsApp : public HostApp {
public:
    SettingsApp() : HostApp(*AppCatalogue::find("settings")) { }

    Ref<UIWindow> buildInterface() override
    {
        // Dumps tell a switch's state.
        ViewDump::addDecorator([](UIView& view, JsonValue& object) {
            if (auto* control = dynamic_cast<UISwitch*>(&view))
                object.set("on", control->isOn());
        });
        auto bundles = SettingsBundles::installed();
        for (const auto& bundle : bundles)
            Log::print("[Settings]: found settings bundle " + bundle.name);
        m_window = make<UIWindow>();
        m_window->setRootViewController(UINavigationController::withRootViewController(make<SettingsRootViewController>(bundles)));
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
