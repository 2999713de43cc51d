#pragma once
// One host app process (Photos, Settings, SpringBoard, a daemon): the frame every host's main()
// hands its app to. runHostApp does, in order:
//   1. reads the arguments (below) and puts the process on the manual clock (headless) or the
//      real one (--window);
//   2. takes on the app's device identity: NSProcessInfo arguments[0] = its executable's device
//      path, the main bundle = its .app folder (none for a daemon), the device profile;
//   3. prepares its container (home, Documents/, tmp/);
//   4. registers the app's own classes (registerClasses), so hooks find them;
//   5. runs the substrate loader and logs what it loaded ("[substrate]: loaded Tavik.dylib");
//   6. builds the interface (buildInterface: the key window, made key and visible; none for a
//      daemon), installs the system's permission alerts when there is a window
//      (PermissionPrompt.h), and lets it settle;
//   7. runs the main loop: headless it answers the simulator's commands on the control pipe
//      (ControlChannel.h) one at a time, each executed on the main loop; with --window it
//      shows the key window in an SDL2 window until that is closed.
//
// Arguments: --control-fd N, --window, --profile NAME, --appearance light|dark,
//            --executable DEVICEPATH (a daemon played under another path), --verbose (the
//            app's printed lines also go to standard output; headless they only go to `log`).
#include "AppCatalogue.h"
#include "CommandTable.h"
#include "TouchSynthesizer.h"

#include <ObjC/Ref.h>

#include <memory>
#include <string>
#include <vector>

class UIWindow;
namespace Log {
class Capture;
}

class HostApp;

// What a command sees inside the host.
struct HostContext {
    HostApp& app;
    Ref<UIWindow> window; // the key window, null for a daemon
    TouchSynthesizer touches;
    Log::Capture& printed;
    bool quitRequested = false;
};

using HostCommandTable = CommandTable<HostContext>;

class HostApp {
public:
    explicit HostApp(AppIdentity identity) : m_identity(std::move(identity)) { }
    virtual ~HostApp() = default;

    const AppIdentity& identity() const { return m_identity; }
    void setExecutablePath(std::string path) { m_identity.executablePath = std::move(path); }

    // Step 4: the app's own classes, before the loader runs.
    virtual void registerClasses() { }
    // Step 6: the key window (made key and visible), or null for a process without UI.
    virtual Ref<UIWindow> buildInterface() = 0;
    // The `tab` command. Apps without tabs refuse it.
    virtual CommandResult selectTab(const std::string& name);
    // Commands only this app understands.
    virtual void addCommands(HostCommandTable& table) { }

private:
    AppIdentity m_identity;
};

// The commands every host answers: tab, appearance, tap, press, drag, pinch, rotate, wait,
// type, key, screenshot, dump, log, quit.
void addCommonHostCommands(HostCommandTable& table);
// fault, accelerometer, menu, alert, swipe-down, crash, sound (DeviceCommands.cpp); part of the
// common set.
void addDeviceHostCommands(HostCommandTable& table);

// Lets posted work, layout and display catch up (after launch and after every command).
void settleMainLoop();

int runHostApp(HostApp& app, int argc, char** argv);
