// From the launcher's tap to the first camera picture the window presents, split at the camera
// screen's viewDidAppear: (the moment the session may start). The window is modelled as the
// simulator's: every frame the tree asks for is drawn into a retained frame at the window's size
// (1920 x 1080 desktop, 92 % of its height), at most once per 60 Hz refresh. The picture counts
// as presented once a frame has been drawn with the preview's contents in the key window.
// Real clock, the Photos process with the switch on; each round opens a new camera screen from
// the Albums screen and closes it again. Part of the capture benchmarks' program (the first
// open of the process is reported apart, since earlier benchmarks of the program warm it).
#include <Support/OursAndPeer.h>

#include <Tavik/camera/TavikCameraViewController.h>
#include <Tavik/hooks/LauncherState.h>
#include <Tavik/hooks/TavikEntry.h>

#include <Dispatch/Clock.h>
#include <Dispatch/MainLoop.h>
#include <Dispatch/Testing.h>
#include <Foundation/Device.h>
#include <Foundation/Log.h>
#include <Foundation/NSBundle.h>
#include <Foundation/NSFileManager.h>
#include <Foundation/NSProcessInfo.h>
#include <Foundation/PrivacyStore.h>
#include <Foundation/PropertyListFiles.h>
#include <ObjC/runtime.h>
#include <QuartzCore/CARetainedFrame.h>
#include <QuorvaneKit/QVPrefsManager.h>
#include <UIKit/UIDeviceProfile.h>
#include <UIKit/UIFrameLoop.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UITabBarController.h>
#include <UIKit/UITouchSynthesis.h>
#include <UIKit/UIViewController.h>
#include <UIKit/UIVisualEffectView.h>
#include <UIKit/UIWindow.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

// The Photos app's Albums screen, as the host defines it (the extension hooks these two).
class PUAlbumsGadgetViewController : public UIViewController {
public:
    OBJC_CLASS_WITH_METHODS(PUAlbumsGadgetViewController, UIViewController)
};

void PUAlbumsGadgetViewController::objcRegisterMethods(Class cls)
{
    objc::addMethod(cls, "viewWillAppear:", +[](id self, SEL, bool animated) {
        static_cast<PUAlbumsGadgetViewController*>(self)->UIViewController::viewWillAppear(animated);
    });
    objc::addMethod(cls, "traitCollectionDidChange:", +[](id self, SEL, UITraitCollection* previous) {
        static_cast<PUAlbumsGadgetViewController*>(self)->UIViewController::traitCollectionDidChange(previous);
    });
}

namespace {

// When the camera screen's viewDidAppear: was entered last (process clock).
double appearedAt = -1;
IMP previousViewDidAppear = nullptr;

void timedViewDidAppear(id self, SEL cmd, bool animated)
{
    appearedAt = Clock::now();
    reinterpret_cast<void (*)(id, SEL, bool)>(previousViewDidAppear)(self, cmd, animated);
}

struct Photos {
    Ref<UIWindow> window;
    Ref<UITabBarController> tabs;
    double scale = 1;
};

// The Photos process with the switch on, its Albums tab shown in the key window.
Photos& photos()
{
    static Photos* shown = [] {
        std::string root = (std::filesystem::temp_directory_path() / "tavik-first-frame-XXXXXX").string();
        if (!mkdtemp(root.data()))
            std::abort();
        Device::setRoot(root);
        Log::setStandardOutputEnabled(false);
        PrivacyStore::setStatus("camera", PrivacyStore::Status::authorized);
        PrivacyStore::setStatus("microphone", PrivacyStore::Status::authorized);
        NSProcessInfo::processInfo()->setArguments({ "/Applications/MobileSlideshow.app/MobileSlideshow" });
        NSFileManager::defaultManager()->createDirectoryAtPath("/Applications/MobileSlideshow.app", true, nullptr, nullptr);
        PlistFile::write(PlistDictionary { { "CFBundleIdentifier", PlistValue("com.apple.mobileslideshow") } },
            "/Applications/MobileSlideshow.app/Info.plist", true, nullptr);
        NSBundle::setMainBundlePath("/Applications/MobileSlideshow.app");
        QVPrefsManager::sharedInstance()->setBool(true, "toggleTavik", "com.quorvane.TavikPrefs");
        (void)PUAlbumsGadgetViewController::classObject();
        TavikLoad();
        MSHookMessageEx(TavikCameraViewController::classObject(), sel_registerName("viewDidAppear:"),
            reinterpret_cast<IMP>(&timedViewDidAppear), &previousViewDidAppear);

        UIDeviceProfile::setCurrent("iphone-14");
        auto* p = new Photos;
        p->window = make<UIWindow>();
        p->tabs = make<UITabBarController>();
        p->tabs->setViewControllers({ make<UIViewController>(), make<PUAlbumsGadgetViewController>() });
        p->window->setRootViewController(p->tabs);
        p->tabs->setSelectedIndex(1);
        p->window->makeKeyAndVisible();
        Dispatch::runUntilIdle();
        const double points = p->window->bounds().size.height;
        p->scale = std::min(UIScreen::mainScreen()->scale(), 0.92 * 1080 / points);
        return p;
    }();
    return *shown;
}

// The key window as the simulator's window presents it: a frame when the tree asked for one,
// no more often than the display refreshes.
class WindowPresenter {
public:
    explicit WindowPresenter(Photos& photos)
        : m_photos(photos)
        , m_sink(UIFrameLoop::addDisplaySink([this](UIWindow& window) {
            if (&window == m_photos.window.get())
                m_dirty = true;
        }))
    {
    }
    ~WindowPresenter() { UIFrameLoop::removeDisplaySink(m_sink); }

    // One pass of the window's loop, waiting for work or the next refresh when there is
    // nothing to do yet; true when a frame was presented.
    bool iterate()
    {
        if (m_dirty && Clock::now() < m_nextPresent && !m_wake)
            m_wake = MainLoop::shared().schedule(m_nextPresent, [this] { m_wake = 0; });
        MainLoop::shared().runOnce(!m_dirty || Clock::now() < m_nextPresent);
        return presentIfDue();
    }

    // Presents when the tree asked for a frame and the display is ready for one.
    bool presentIfDue()
    {
        if (!m_dirty || Clock::now() < m_nextPresent)
            return false;
        m_dirty = false;
        m_nextPresent = Clock::now() + 1.0 / 60;
        UIWindow& key = *m_photos.window;
        key.layoutIfNeeded();
        key.layer()->displayTreeIfNeeded();
        m_frame.update(*key.layer(), key.bounds().size, m_photos.scale);
        return true;
    }

private:
    Photos& m_photos;
    UIFrameLoop::SinkID m_sink;
    CARetainedFrame m_frame;
    bool m_dirty = true;
    double m_nextPresent = 0;
    MainLoop::TimerID m_wake = 0;
};

// The camera screen over the Albums screen, its preview showing a camera picture.
bool previewShown(const Photos& photos)
{
    auto camera = cast<TavikCameraViewController>(photos.tabs->presentedViewController());
    if (!camera || !camera->previewLayer || camera->view()->window() != photos.window)
        return false;
    return camera->previewLayer->layer()->contents() != nullptr;
}

CGPoint launcherCentre(const Photos& photos)
{
    auto blur = LauncherState::shared().launcherBlur;
    auto button = blur ? blur->superview() : nullptr;
    if (!button)
        return CGPointMake(-1, -1);
    const CGRect bounds = button->bounds();
    return button->convertPointToView(CGPointMake(CGRectGetMidX(bounds), CGRectGetMidY(bounds)), photos.window.get());
}

void BM_FirstPreviewFrameAfterAppear(benchmark::State& state)
{
    Photos& p = photos();
    WindowPresenter presenter(p);
    std::vector<double> toAppear, toFrame;
    double coldToFrame = -1;
    for (auto _ : state) {
        const CGPoint centre = launcherCentre(p);
        if (centre.x < 0) {
            state.SkipWithError("no launcher on the Albums screen");
            return;
        }
        appearedAt = -1;
        UITouchSynthesis::TouchSession finger(p.window.get());
        auto fingers = finger.down(centre);
        const double tapped = Clock::now();
        finger.up(fingers);
        double presented = -1;
        const double giveUp = tapped + 10;
        const auto watchdog = MainLoop::shared().schedule(giveUp, [] { });
        while (presented < 0 && Clock::now() < giveUp) {
            if (presenter.iterate() && appearedAt >= 0 && previewShown(p))
                presented = Clock::now();
        }
        MainLoop::shared().cancel(watchdog);
        if (presented < 0) {
            state.SkipWithError("no camera picture was presented");
            return;
        }
        toAppear.push_back(1000 * (appearedAt - tapped));
        toFrame.push_back(1000 * (presented - appearedAt));
        if (coldToFrame < 0)
            coldToFrame = toFrame.back();
        // Back to the Albums screen, its launcher made again by the hooked viewWillAppear:.
        p.tabs->dismissViewControllerAnimated(false);
        Dispatch::runUntilIdle();
        presenter.presentIfDue();
    }
    state.counters["tap_to_appear_ms"] = bench::median(toAppear);
    state.counters["appear_to_frame_ms"] = bench::median(toFrame);
    state.counters["tap_to_frame_ms"] = bench::median(toAppear) + bench::median(toFrame);
    state.counters["first_open_appear_to_frame_ms"] = coldToFrame;
    // The row: after viewDidAppear:, against one camera frame interval.
    state.counters["ours"] = bench::median(toFrame);
    state.counters["peer"] = 1000 / 30.0;
}
BENCHMARK(BM_FirstPreviewFrameAfterAppear)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(11);

} // namespace
