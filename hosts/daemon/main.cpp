// A plain daemon ("/usr/libexec/tavikd" unless --executable names another path): no bundle, no
// window. It runs the substrate loader like every process, so `log` shows which extensions
// reached a process outside the apps.
#include <common/HostApp.h>

#include <UIKit/UIWindow.h>

namespace {

class Daemon : public HostApp {
public:
    Daemon() : HostApp(*AppCatalogue::find("tavikd")) { }
    Ref<UIWindow> buildInterface() override { return nullptr; }
};

} // namespace

int main(int argc, char** argv)
{
    Daemon daemon;
    return runHostApp(daemon, argc, argv);
}
