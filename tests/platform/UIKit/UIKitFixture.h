#pragma once
// A key window on the default profile with a recording root controller, the device in light
// appearance, and a log of lifecycle callbacks ("name.viewWillAppear:" ...). Time moves only
// through advance().
#include <Dispatch/Clock.h>
#include <Dispatch/MainLoop.h>
#include <Dispatch/Testing.h>
#include <Foundation/Log.h>
#include <UIKit/UIApplication.h>
#include <UIKit/UIDeviceProfile.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UIViewController.h>
#include <UIKit/UIWindow.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace UIKitTesting {

inline std::vector<std::string>& events()
{
    static std::vector<std::string> list;
    return list;
}

// Records each lifecycle callback it gets, prefixed by its name.
class RecordingController : public UIViewController {
public:
    OBJC_CLASS(RecordingController, UIViewController)
    RecordingController() = default;
    explicit RecordingController(std::string name)
        : name(std::move(name))
    {
    }

    void loadView() override
    {
        record("loadView");
        UIViewController::loadView();
    }
    void viewDidLoad() override { record("viewDidLoad"); }
    void viewWillAppear(bool) override { record("viewWillAppear"); }
    void viewDidAppear(bool) override { record("viewDidAppear"); }
    void viewWillDisappear(bool) override { record("viewWillDisappear"); }
    void viewDidDisappear(bool) override { record("viewDidDisappear"); }
    void traitCollectionDidChange(UITraitCollection*) override
    {
        record(std::string("traitCollectionDidChange ") + (traitCollection()->userInterfaceStyle() == UIUserInterfaceStyle::dark ? "dark" : "light"));
    }
    void record(const std::string& what) { events().push_back(name + "." + what); }

    std::string name = "controller";
};

struct UIKitFixture : testing::Test {
    Ref<UIWindow> window;
    Ref<RecordingController> root;
    Log::Capture log;

    void SetUp() override
    {
        UIDeviceProfile::setCurrent("iphone-14");
        UIScreen::mainScreen()->setDeviceUserInterfaceStyle(UIUserInterfaceStyle::light);
        window = make<UIWindow>();
        root = make<RecordingController>("root");
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        settle();
        events().clear();
    }

    void TearDown() override
    {
        window.reset();
        root.reset();
        settle();
        events().clear();
    }

    // Runs what is due now (main-queue blocks, timers at this instant, the frame loop).
    static void settle() { ASSERT_TRUE(Dispatch::runUntilIdle()); }
    static void advance(double seconds)
    {
        Clock::advance(seconds);
        settle();
    }
    static std::vector<std::string> takeEvents()
    {
        auto list = events();
        events().clear();
        return list;
    }
};

} // namespace UIKitTesting
