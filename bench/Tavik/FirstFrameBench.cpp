// From the launcher's tap to the first camera picture the window presents, split at the camera
// screen's viewDidAppear: (the moment the session may start). The window is modelled as the
// simulator's: every frame the tree asks for is drawn into a retained frame at the window's size
// (1920 x 1080 desktop, 92 % of its height), at most once per 60 Hz refresh. The picture counts
// as presented once a frame has been drawn with the preview's contents in the key window.
// Real clock, the Photos process with the switch on; each round opens a new camera screen from
// the Albums screen and closes it again. Part of the capture benchmarks' program (the first
// open of the process is reported apart, since earlier benchmarks of the program warm it).
#include <Support/AlbumsScreen.h>
#include <Support/OursAndPeer.h>
#include <Support/ScratchRoot.h>
#include <Support/SharedFixture.h>
#include <Support/WindowPresenter.h>

#include <Tavik/camera/TavikCameraViewController.h>
#include <Tavik/hooks/LauncherState.h>
#include <Tavik/hooks/TavikEntry.h>

#include <Dispatch/Clock.h>
#include <Dispatch/MainLoop.h>
#include <Dispatch/Testing.h>
#include <Foundation/NSProcessInfo.h>
#include <Foundation/PrivacyStore.h>
#include <ObjC/runtime.h>
#include <QuorvaneKit/QVPrefsManager.h>
#include <UIKit/UIDeviceProfile.h>
#include <UIKit/UITabBarController.h>
#include <UIKit/UITouchSynthesis.h>
#include <UIKit/UIViewController.h>
#include <UIKit/UIVisualEffectView.h>
#include <UIKit/UIWindow.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

// When the camera screen's viewDidAppear: was entered last (process clock).
double appearedAt = -1;
IMP previousViewDidAppear = nullptr;

void timedViewDidAppear(id self, SEL cmd, bool animated)
{
    appearedAt = Clock::now();
    reinterpret_cast<void (*)(id, SEL, bool)>(previousViewDidAppear)(self, cmd, animated);
}

// The Photos process with the switch on, its Albums tab shown in the key window.
struct Photos {
    bench::ScratchDevice device { "tavik-first-frame" };
    Ref<UIWindow> window;
    Ref<UITabBarController> tabs;

    Photos()
    {
        PrivacyStore::setStatus("camera", PrivacyStore::Status::authorized);
        PrivacyStore::setStatus("microphone", PrivacyStore::Status::authorized);
        NSProcessInfo::processInfo()->setArguments({ "/Applications/MobileSlideshow.app/MobileSlideshow" });
        device.installApp("/Applications/MobileSlideshow.app", "com.apple.mobileslideshow");
        QVPrefsManager::sharedInstance()->setBool(true, "toggleTavik", "com.quorvane.TavikPrefs");
        (void)PUAlbumsGadgetViewController::classObject();
        TavikLoad();
        MSHookMessageEx(TavikCameraViewController::classObject(), sel_registerName("viewDidAppear:"),
            reinterpret_cast<IMP>(&timedViewDidAppear), &previousViewDidAppear);

        UIDeviceProfile::setCurrent("iphone-14");
        window = make<UIWindow>();
        tabs = make<UITabBarController>();
        tabs->setViewControllers({ make<UIViewController>(), make<PUAlbumsGadgetViewController>() });
        window->setRootViewController(tabs);
        tabs->setSelectedIndex(1);
        window->makeKeyAndVisible();
        Dispatch::runUntilIdle();
    }
    ~Photos()
    {
        if (tabs)
            tabs->dismissViewControllerAnimated(false);
        tabs.reset();
        window.reset();
    }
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
    Photos& p = bench::sharedFixture<Photos>();
    bench::WindowPresenter presenter(*p.window, bench::WindowPresenter::desktopScale(*p.window));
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
