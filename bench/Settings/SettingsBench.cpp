// What opening the Tavik page from the Settings list costs, as a user taps its row on the list
// already shown (so the process's fonts and caches are as warm as they would be): loading the
// bundle's library (once per process, as on the device), building the home page with its header
// images, table and enable switch, and its first frame at the default profile's scale 3.
//
//   OpenTavikPageCold   the first open in a process: load + build + first frame (one run)
//   OpenTavikPageWarm   every later open: build + first frame (the library is loaded)
#include <Support/BenchMain.h>
#include <Support/ScratchRoot.h>

#include <Settings/SettingsBundles.h>
#include <Settings/SettingsRootViewController.h>

#include <Dispatch/Clock.h>
#include <Dispatch/MainLoop.h>
#include <Dispatch/Testing.h>
#include <Foundation/Device.h>
#include <Foundation/Log.h>
#include <UIKit/UIDeviceProfile.h>
#include <UIKit/UIFrameLoop.h>
#include <UIKit/UINavigationController.h>
#include <UIKit/UIViewController.h>
#include <UIKit/UIWindow.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

namespace {

struct SettingsScreen {
    std::string root;
    Ref<UIWindow> window;
    Ref<UINavigationController> navigation;
    SettingsBundle tavik;
};

SettingsScreen*& screenSlot()
{
    static SettingsScreen* screen = nullptr;
    return screen;
}

SettingsScreen& screen()
{
    SettingsScreen*& screen = screenSlot();
    if (screen)
        return *screen;
    screen = new SettingsScreen;
    screen->root = bench::makeScratchFolder("tavik-settings-bench");
    std::filesystem::copy(TAVIK_DEVICE_IMAGE, screen->root, std::filesystem::copy_options::recursive);
    Device::setRoot(screen->root);
    for (const auto& bundle : SettingsBundles::installed()) {
        if (bundle.name == "TavikPrefs")
            screen->tavik = bundle;
    }
    if (screen->tavik.name.empty())
        std::abort();
    UIDeviceProfile::setCurrent("iphone-14");
    screen->window = make<UIWindow>();
    screen->navigation = UINavigationController::withRootViewController(make<SettingsRootViewController>(SettingsBundles::installed()));
    screen->window->setRootViewController(screen->navigation);
    screen->window->makeKeyAndVisible();
    Dispatch::runUntilIdle();
    // The list the user taps the row on has been on screen.
    screen->window->layoutIfNeeded();
    benchmark::DoNotOptimize(UIWindowRenderImage(*screen->window, 3));
    return *screen;
}

// The page pushed without the slide, laid out and drawn once.
void openAndDraw(SettingsScreen& s, const Ref<UIViewController>& page)
{
    s.navigation->pushViewController(page, false);
    s.window->layoutIfNeeded();
    auto image = UIWindowRenderImage(*s.window, 3);
    benchmark::DoNotOptimize(image);
}

void OpenTavikPageCold(benchmark::State& state)
{
    auto& s = screen();
    for (auto _ : state) {
        auto page = SettingsBundles::open(s.tavik);
        if (!page)
            std::abort();
        openAndDraw(s, page);
        state.PauseTiming();
        s.navigation->popViewControllerAnimated(false);
        Dispatch::runUntilIdle();
        state.ResumeTiming();
    }
}
BENCHMARK(OpenTavikPageCold)->Iterations(1)->Unit(benchmark::kMillisecond);

void OpenTavikPageWarm(benchmark::State& state)
{
    auto& s = screen();
    for (auto _ : state) {
        auto page = SettingsBundles::open(s.tavik);
        openAndDraw(s, page);
        state.PauseTiming();
        s.navigation->popViewControllerAnimated(false);
        Dispatch::runUntilIdle();
        state.ResumeTiming();
    }
}
BENCHMARK(OpenTavikPageWarm)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runBenchmarks(argc, argv, { .manualClock = true, .quiet = true }, [] {
        if (SettingsScreen* s = screenSlot()) {
            s->window.reset();
            s->navigation.reset();
            std::filesystem::remove_all(s->root);
        }
    });
}
