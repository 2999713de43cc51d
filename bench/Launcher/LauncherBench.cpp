// What the launcher costs: the load-time entry in a process the filter turns away (it must not
// touch a file), one full layout and render of the Albums screen with the launcher at the
// default profile's scale 3 (a 120 Hz frame is 8.3 ms), and the frames the window presents
// while a status toast slides in and out over that screen, against copying the rectangles
// they redraw (at rest, and once it is gone, no frame is drawn at all).
#include <Support/BenchMain.h>
#include <Support/AlbumsScreen.h>
#include <Support/OursAndPeer.h>
#include <Support/ScratchRoot.h>
#include <Support/SharedFixture.h>

#include <Tavik/hooks/TavikEntry.h>
#include <Tavik/indicator/HUDIndicatorView.h>
#include <Tavik/indicator/StatusToast.h>

#include <Dispatch/Clock.h>
#include <Dispatch/Testing.h>
#include <Foundation/Device.h>
#include <Foundation/NSBundle.h>
#include <Foundation/NSFileManager.h>
#include <Foundation/NSProcessInfo.h>
#include <Foundation/PropertyListFiles.h>
#include <QuartzCore/CARetainedFrame.h>
#include <QuorvaneKit/QVPrefsManager.h>
#include <UIKit/UIDeviceProfile.h>
#include <UIKit/UIFrameLoop.h>
#include <UIKit/UITabBarController.h>
#include <UIKit/UIViewController.h>
#include <UIKit/UIWindow.h>

#include <cstring>
#include <vector>

namespace {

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

bool toastShown(const UIWindow& window)
{
    for (const auto& view : window.subviews())
        if (dynamic_cast<const HUDIndicatorView*>(view.get()))
            return true;
    return false;
}

// Each round is one presented frame in which a toast moves (a new toast is shown whenever the
// last one has gone): the clock advances a 120 Hz frame at a time, the window is laid out and
// its retained frame brought up to date (ours), then the rectangles that frame redrew are
// copied row by row between two frame buffers (the peer: what handing them on costs). Updates
// in which nothing moves must draw nothing.
void AlbumsToastFrame(benchmark::State& state)
{
    auto& screen = albumsScreen();
    UIWindow& window = *screen.window;
    const CGSize size = window.bounds().size;
    const double scale = 3;
    CARetainedFrame frame;
    auto settle = [&] {
        Dispatch::runUntilIdle();
        window.layoutIfNeeded();
        window.layer()->displayTreeIfNeeded();
    };
    // A toast of an earlier run may still be on screen: let it go first.
    for (int frames = 0; frames < 1000 && toastShown(window); ++frames) {
        Clock::advance(1.0 / 120);
        settle();
    }
    settle();
    frame.update(*window.layer(), size, scale);
    settle();
    if (!frame.update(*window.layer(), size, scale).empty()) {
        state.SkipWithError("a frame was drawn while the screen was idle");
        return;
    }
    std::vector<unsigned char> from(frame.height() * frame.bytesPerRow(), 1), to(from.size(), 0);
    bench::OursAndPeer rounds;
    std::size_t idleUpdates = 0, redrawnPixels = 0, toasts = 0;
    for (auto _ : state) {
        std::vector<CARetainedFrame::PixelRect> damage;
        double ours = 0;
        for (int frames = 0; damage.empty(); ++frames) {
            if (frames > 1000) {
                state.SkipWithError("no toast moved");
                return;
            }
            const bool shown = toastShown(window);
            if (!shown) {
                showIndicator("Saved", "The photo is in your library", "checkmark.circle.fill", UIColor::systemGreenColor());
                ++toasts;
            }
            Clock::advance(1.0 / 120);
            settle();
            ours = bench::milliseconds([&] { damage = frame.update(*window.layer(), size, scale); });
            if (damage.empty())
                ++idleUpdates;
            else if (!shown && !toastShown(window)) {
                state.SkipWithError("a frame was drawn with no toast on screen");
                return;
            }
        }
        state.SetIterationTime(ours / 1000);
        rounds.ours(ours);
        rounds.peer(bench::milliseconds([&] {
            for (const auto& r : damage) {
                for (int y = r.y; y < r.y + r.height; ++y) {
                    const std::size_t at = std::size_t(y) * frame.bytesPerRow() + 4 * std::size_t(r.x);
                    std::memcpy(to.data() + at, from.data() + at, 4 * std::size_t(r.width));
                }
            }
            benchmark::DoNotOptimize(to.data());
        }));
        for (const auto& r : damage)
            redrawnPixels += std::size_t(r.width) * std::size_t(r.height);
    }
    rounds.report(state);
    state.counters["toasts"] = double(toasts);
    state.counters["idle_updates"] = double(idleUpdates);
    state.counters["redrawn_pixels_per_frame"] = double(redrawnPixels) / double(std::max<std::int64_t>(state.iterations(), 1));
}
BENCHMARK(AlbumsToastFrame)->UseManualTime()->Iterations(150)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runBenchmarks(argc, argv);
}
