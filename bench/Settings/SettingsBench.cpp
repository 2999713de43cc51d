// What opening the Tavik page from the Settings list costs, as a user taps its row on the list
// already shown (so the process's fonts and caches are as warm as they would be): loading the
// bundle's library (once per process, as on the device), building the home page with its header
// images, table and enable switch, and its first frame at the default profile's scale 3.
//
//   OpenTavikPageCold   the first open in a process: load + build + first frame (one run)
//   OpenTavikPageWarm   every later open: build + first frame (the library is loaded)
#include <Support/BenchMain.h>
#include <Support/ScratchRoot.h>
#include <Support/SharedFixture.h>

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

// The Settings list shown in a window, on a copy of the staged device image.
struct SettingsScreen {
    bench::ScratchDevice device { "tavik-settings-bench", TAVIK_DEVICE_IMAGE };
    Ref<UIWindow> window;
    Ref<UINavigationController> navigation;
    SettingsBundle tavik;

    SettingsScreen()
    {
        for (const auto& bundle : SettingsBundles::installed()) {
            if (bundle.name == "TavikPrefs")
                tavik = bundle;
        }
        if (tavik.name.empty())
            std::abort();
        UIDeviceProfile::setCurrent("iphone-14");
        window = make<UIWindow>();
        navigation = UINavigationController::withRootViewController(make<SettingsRootViewController>(SettingsBundles::installed()));
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        Dispatch::runUntilIdle();
        // The list the user taps the row on has been on screen.
        window->layoutIfNeeded();
        benchmark::DoNotOptimize(UIWindowRenderImage(*window, 3));
    }
    ~SettingsScreen()
    {
        window.reset();
        navigation.reset();
    }
};

SettingsScreen& screen()
{
    return bench::sharedFixture<SettingsScreen>();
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
    return bench::runBenchmarks(argc, argv, { .manualClock = true, .quiet = true });
}
