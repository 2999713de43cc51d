// SpringBoard ("/System/Library/CoreServices/SpringBoard.app/SpringBoard"): the home screen.
// It exists here so the substrate's filter and the extension's own process filter can be seen
// at work outside Photos: `log` shows what the loader put into it.
#include <common/HostApp.h>
#include <common/TitledPageController.h>

#include <UIKit/UIWindow.h>

namespace {

class SpringBoardApp : public HostApp {
public:
    SpringBoardApp() : HostApp(*AppCatalogue::find("springboard")) { }

    Ref<UIWindow> buildInterface() override
    {
        m_window = make<UIWindow>();
        m_window->setRootViewController(make<TitledPageController>("Home", std::vector<std::string> { "Photos", "Settings" }));
        m_window->makeKeyAndVisible();
        return m_window;
    }

private:
    Ref<UIWindow> m_window;
};

} // namespace

int main(int argc, char** argv)
{
    SpringBoardApp app;
    return runHostApp(app, argc, argv);
}
