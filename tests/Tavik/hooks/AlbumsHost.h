#pragma once
// A stand-in for the Photos app inside one test process: the device identity (executable path
// and main bundle), the enable switch, a key window whose root is a tab bar controller with the
// Albums screen, and helpers to look at the launcher views.
//
// Hooks live for the life of a process, as on the device, so every case of these tests runs in
// a process of its own (ctest runs each case separately).
#include <support/TemporaryDevice.h>

#include <Dispatch/Clock.h>
#include <Dispatch/Testing.h>
#include <Foundation/NSFileManager.h>
#include <Foundation/PropertyListFiles.h>
#include <QuorvaneKit/QVPrefsManager.h>
#include <UIKit/UIApplication.h>
#include <UIKit/UIDeviceProfile.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UITabBarController.h>
#include <UIKit/UIViewController.h>
#include <UIKit/UIVisualEffectView.h>
#include <UIKit/UIWindow.h>

#include <string>
#include <vector>

// The Photos Albums screen as the host app defines it: its own viewWillAppear: and
// traitCollectionDidChange: implementations, which the extension's hooks replace.
class PUAlbumsGadgetViewController : public UIViewController {
public:
    OBJC_CLASS_WITH_METHODS(PUAlbumsGadgetViewController, UIViewController)
    int ownWillAppearCalls = 0;
    int ownTraitChangeCalls = 0;
};

inline void PUAlbumsGadgetViewController::objcRegisterMethods(Class cls)
{
    objc::addMethod(cls, "viewWillAppear:", +[](id self, SEL, bool animated) {
        auto* albums = static_cast<PUAlbumsGadgetViewController*>(self);
        albums->UIViewController::viewWillAppear(animated);
        ++albums->ownWillAppearCalls;
    });
    objc::addMethod(cls, "traitCollectionDidChange:", +[](id self, SEL, UITraitCollection* previous) {
        auto* albums = static_cast<PUAlbumsGadgetViewController*>(self);
        albums->UIViewController::traitCollectionDidChange(previous);
        ++albums->ownTraitChangeCalls;
    });
}

// A process on a fresh device: who it is, and the enable switch.
struct TavikProcess : TemporaryDevice {
    static constexpr const char* photosPath = "/Applications/MobileSlideshow.app/MobileSlideshow";

    // The process identity: the executable's device path, and a main bundle with `identifier`.
    void becomeProcess(const std::string& executablePath, const std::string& identifier)
    {
        NSProcessInfo::processInfo()->setArguments({ executablePath });
        std::string bundle = executablePath.substr(0, executablePath.rfind('/'));
        ASSERT_TRUE(NSFileManager::defaultManager()->createDirectoryAtPath(bundle, true, nullptr, nullptr));
        if (!identifier.empty()) {
            ASSERT_TRUE(PlistFile::write(PlistDictionary { { "CFBundleIdentifier", PlistValue(identifier) } }, bundle + "/Info.plist", true, nullptr));
        }
        NSBundle::setMainBundlePath(bundle);
    }

    static void setSwitch(bool on)
    {
        QVPrefsManager::sharedInstance()->setBool(on, "toggleTavik", "com.quorvane.TavikPrefs");
    }
};

// The Photos app: its host classes are registered before the extension loads, as the host
// process does before it runs the substrate's loader.
struct AlbumsHost : TavikProcess {
    Ref<UIWindow> window;
    Ref<UITabBarController> tabs;
    Ref<UIViewController> library;
    Ref<PUAlbumsGadgetViewController> albums;

    void SetUp() override
    {
        TavikProcess::SetUp();
        (void)PUAlbumsGadgetViewController::classObject();
    }

    void TearDown() override
    {
        window.reset();
        tabs.reset();
        Dispatch::runUntilIdle();
        TavikProcess::TearDown();
    }

    // Photos' window: a tab bar with Library and Albums, Albums selected (or Library first when
    // `startOnAlbums` is false).
    void launchPhotosUI(bool startOnAlbums = true)
    {
        window = make<UIWindow>();
        tabs = make<UITabBarController>();
        library = make<UIViewController>();
        albums = make<PUAlbumsGadgetViewController>();
        tabs->setViewControllers({ library, albums });
        window->setRootViewController(tabs);
        if (startOnAlbums)
            tabs->setSelectedIndex(1);
        window->makeKeyAndVisible();
        settle();
    }

    static void settle() { ASSERT_TRUE(Dispatch::runUntilIdle()); }
    static void advance(double seconds)
    {
        Clock::advance(seconds);
        settle();
    }

    // The launcher containers on a controller's root view: 60 × 60 round views with a blur.
    static std::vector<Ref<UIView>> launchers(UIViewController& controller)
    {
        std::vector<Ref<UIView>> found;
        for (const auto& view : controller.view()->subviews())
            if (!view->subviews().empty() && cast<UIVisualEffectView>(view->subviews()[0]))
                found.push_back(view);
        return found;
    }

    static long blurStyle(const Ref<UIView>& launcher)
    {
        auto blur = cast<UIVisualEffectView>(launcher->subviews()[0]);
        auto effect = blur ? cast<UIBlurEffect>(blur->effect()) : nullptr;
        return effect ? static_cast<long>(effect->style()) : -1;
    }
};
