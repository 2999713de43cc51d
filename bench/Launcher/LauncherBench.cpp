// What the launcher costs: the load-time entry in a process the filter turns away (it must not
// touch a file), and one full layout and render of the Albums screen with the launcher at the
// default profile's scale 3 (a 120 Hz frame is 8.3 ms).
#include <Support/BenchMain.h>
#include <Support/OursAndPeer.h>
#include <Support/ScratchRoot.h>
#include <Support/SharedFixture.h>

#include <Tavik/hooks/TavikEntry.h>

#include <Dispatch/Testing.h>
#include <Foundation/Device.h>
#include <Foundation/NSBundle.h>
#include <Foundation/NSFileManager.h>
#include <Foundation/NSProcessInfo.h>
#include <Foundation/PropertyListFiles.h>
#include <QuorvaneKit/QVPrefsManager.h>
#include <UIKit/UIDeviceProfile.h>
#include <UIKit/UIFrameLoop.h>
#include <UIKit/UITabBarController.h>
#include <UIKit/UIViewController.h>
#include <UIKit/UIWindow.h>

namespace {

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

// The peer of the entry: a load-time entry with nothing in it, called as ours is.
__attribute__((noinline)) void EmptyLoad()
{
    asm volatile("");
}

// Nanoseconds per call, over batches of calls (one call is too short to time alone).
void EntryInAFilteredProcess(benchmark::State& state)
{
    NSProcessInfo::processInfo()->setArguments({ "/usr/libexec/tavikd" });
    void (*volatile empty)() = EmptyLoad;
    constexpr int calls = 1000;
    bench::OursAndPeer rounds(1e6 / calls);
    for (auto _ : state) {
        const double ours = bench::milliseconds([] {
            for (int i = 0; i < calls; ++i)
                TavikLoad();
        });
        state.SetIterationTime(ours / 1000);
        rounds.ours(ours);
        rounds.peer(bench::milliseconds([&] {
            for (int i = 0; i < calls; ++i)
                empty();
        }));
    }
    rounds.report(state);
}
BENCHMARK(EntryInAFilteredProcess)->UseManualTime();

// Photos with the switch on and the Albums tab shown, on its own device root.
struct AlbumsScreen {
    bench::ScratchDevice device;
    Ref<UIWindow> window;
    Ref<PUAlbumsGadgetViewController> albums;

    AlbumsScreen()
    {
        NSProcessInfo::processInfo()->setArguments({ "/Applications/MobileSlideshow.app/MobileSlideshow" });
        device.installApp("/Applications/MobileSlideshow.app", "com.apple.mobileslideshow");
        QVPrefsManager::sharedInstance()->setBool(true, "toggleTavik", "com.quorvane.TavikPrefs");
        (void)PUAlbumsGadgetViewController::classObject();
        TavikLoad();

        UIDeviceProfile::setCurrent("iphone-14");
        window = make<UIWindow>();
        auto tabs = make<UITabBarController>();
        albums = make<PUAlbumsGadgetViewController>();
        tabs->setViewControllers({ make<UIViewController>(), albums });
        window->setRootViewController(tabs);
        tabs->setSelectedIndex(1);
        window->makeKeyAndVisible();
        Dispatch::runUntilIdle();
    }
};

AlbumsScreen& albumsScreen()
{
    return bench::sharedFixture<AlbumsScreen>();
}

void AlbumsScreenLayoutAndRender(benchmark::State& state)
{
    auto& screen = albumsScreen();
    auto& window = screen.window;
    auto& albums = screen.albums;
    for (auto _ : state) {
        // A fresh layout every frame: the container's constraints are solved again.
        albums->view()->invalidateIntrinsicContentSize();
        window->layoutIfNeeded();
        auto image = UIWindowRenderImage(*window, 3);
        benchmark::DoNotOptimize(image);
    }
    state.counters["pixels"] = 1170 * 2532;
}
BENCHMARK(AlbumsScreenLayoutAndRender)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runBenchmarks(argc, argv);
}
