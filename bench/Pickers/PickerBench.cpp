// What the pickers cost at the default profile's scale 3:
//  - choosing an emoji: rendering it at a 1024-point font (goal: under 100 ms, under 64 MB
//    peak; the counters give the image's bytes and the process's peak resident growth);
//  - scrolling the emoji sheet: one frame (a scroll step, the layout that brings cells in and
//    out, the display of the cells that came in, the window brought up to date in a retained
//    frame as the window presents it) within a 120 Hz frame, 8.3 ms, with the cells alive
//    bounded by what fits on screen plus one line; the counters say how many backdrop blurs per
//    frame were computed and reused, and how many subtrees were drawn from their caches;
//  - the editor's transparency hit test over 50 stacked stickers, at its worst: a point where
//    none of them is painted, so every one is rendered into the one-pixel bitmap.
#include <Support/BenchMain.h>
#include <Support/OursAndPeer.h>
#include <Support/ScratchRoot.h>
#include <Support/SharedFixture.h>

#include <Tavik/editor/PhotoEditorViewController.h>
#include <Tavik/pickers/PickerCatalogue.h>
#include <Tavik/pickers/TKEmojiViewController.h>

#include <CoreGraphics/CGImage.h>
#include <Dispatch/Clock.h>
#include <Dispatch/MainLoop.h>
#include <Dispatch/Testing.h>
#include <Foundation/Device.h>
#include <QuartzCore/CARenderer.h>
#include <QuartzCore/CARetainedFrame.h>
#include <UIKit/NSAttributedString.h>
#include <UIKit/UIDeviceProfile.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIGraphics.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIFrameLoop.h>
#include <UIKit/UITouchSynthesis.h>
#include <UIKit/UIWindow.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <filesystem>

namespace {

// The process's resident high-water mark and current size, kilobytes (Linux /proc).
long statusKilobytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::atol(line.c_str() + std::strlen(field));
    return 0;
}

// Resets the high-water mark to the current size.
void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// One choice of the emoji, as the sheet makes it: the time it takes, and how far the process's
// resident high-water mark rose above its size just before (the kernel's own count, reset for
// the choice: every page the choice touched, the kept image's included; pages of the image no
// one has written stay unbacked and are not counted).
struct Choice {
    double milliseconds = 0;
    long peakGrowthKilobytes = 0;
    std::size_t imageBytes = 0;
};

Choice choose(const char* emoji)
{
    resetPeak();
    long before = statusKilobytes("VmRSS:");
    Ref<UIImage> image;
    Choice choice;
    choice.milliseconds = bench::milliseconds([&] { image = TKEmojiViewController::renderEmoji(emoji); });
    choice.peakGrowthKilobytes = statusKilobytes("VmHWM:") - before;
    choice.imageBytes = image->CGImage()->bytesPerRow() * image->CGImage()->height();
    benchmark::DoNotOptimize(image);
    return choice;
}

// The performance table's rows: the median warm choice against 100 ms, the worst peak growth
// (cold or warm) against 64 MB. Also reported: the first choice of the process on its own
// (`cold_ms`, `cold_peak_growth_MB`), after only what the sheet itself has done before a choice
// can happen - drawing its emoji at the cells' size, which loads the colour font.
void ChooseEmoji(benchmark::State& state)
{
    // Once per process, however often Google Benchmark runs this function.
    static const Choice cold = [] {
        UIGraphicsBeginImageContextWithOptions({ 48, 48 }, false, 0);
        NSStringDrawAtPoint("🙂", CGPointZero, { { NSFontAttributeName, UIFont::systemFontOfSize(30, UIFontWeightSemibold) } });
        UIGraphicsEndImageContext();
        return choose("😀");
    }();
    std::vector<double> times;
    long peakGrowth = cold.peakGrowthKilobytes;
    std::size_t bytes = 0;
    for (auto _ : state) {
        Choice warm = choose("😀");
        times.push_back(warm.milliseconds);
        peakGrowth = std::max(peakGrowth, warm.peakGrowthKilobytes);
        bytes = warm.imageBytes;
    }
    state.counters["image_MB"] = double(bytes) / (1024 * 1024);
    state.counters["peak_growth_MB"] = double(peakGrowth) / 1024;
    state.counters["cold_ms"] = cold.milliseconds;
    state.counters["cold_peak_growth_MB"] = double(cold.peakGrowthKilobytes) / 1024;
    state.counters["ours"] = bench::median(times);
    state.counters["peer"] = 100;
    state.counters["ours_MB"] = double(peakGrowth) / 1024; // the worst choice, not the median: a budget of peak memory
    state.counters["peer_MB"] = 64;
}
BENCHMARK(ChooseEmoji)->Unit(benchmark::kMillisecond);

// The emoji sheet presented in a window, on a device root with the built catalogues.
struct EmojiSheet {
    bench::ScratchDevice device;
    Ref<UIWindow> window;
    Ref<TKEmojiViewController> picker;

    EmojiSheet()
    {
        auto assets = std::filesystem::path(device.root() + PickerCatalogue::assetsFolder);
        std::filesystem::create_directories(assets);
        std::filesystem::copy(TAVIK_STAGED_ASSETS, assets, std::filesystem::copy_options::recursive);

        UIDeviceProfile::setCurrent("iphone-14");
        window = make<UIWindow>();
        auto root = make<UIViewController>();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        picker = make<TKEmojiViewController>();
        root->presentViewController(picker, false);
        Clock::advance(0.5);
        Dispatch::runUntilIdle();
        window->layoutIfNeeded();
    }
    ~EmojiSheet()
    {
        picker.reset();
        window.reset();
    }
};

EmojiSheet& emojiSheet()
{
    return bench::sharedFixture<EmojiSheet>();
}

void ScrollEmojiSheetFrame(benchmark::State& state)
{
    auto& sheet = emojiSheet();
    auto& grid = *sheet.picker->collectionView;
    CGFloat step = 30; // points per frame: a brisk flick at 120 Hz is 3600 points per second
    CGFloat offset = 0;
    size_t mostAlive = 0;
    CARetainedFrame frame;
    const CGSize size = sheet.window->bounds().size;
    auto present = [&] {
        sheet.window->layoutIfNeeded();
        sheet.window->layer()->displayTreeIfNeeded();
        frame.update(*sheet.window->layer(), size, 3);
        benchmark::DoNotOptimize(frame.pixels());
    };
    present();
    const CARenderer::Statistics before = CARenderer::shared().statistics();
    std::size_t frames = 0;
    for (auto _ : state) {
        offset += step;
        if (offset > grid.maximumContentOffset().y)
            offset = 0;
        grid.setContentOffset({ 0, offset });
        present();
        ++frames;
        mostAlive = std::max(mostAlive, grid.visibleCells().size());
    }
    const CARenderer::Statistics after = CARenderer::shared().statistics();
    const double perFrame = 1.0 / double(std::max<std::size_t>(frames, 1));
    state.counters["blurs_made_per_frame"] = double(after.blursMade - before.blursMade) * perFrame;
    state.counters["blurs_reused_per_frame"] = double(after.blursReused - before.blursReused) * perFrame;
    state.counters["subtrees_from_cache_per_frame"] = double(after.subtreesReused - before.subtreesReused) * perFrame;
    state.counters["cells_made"] = double(grid.createdViewCount());
    state.counters["most_cells_on_screen"] = double(mostAlive);
    state.counters["cells_per_line"] = 8;
}
BENCHMARK(ScrollEmojiSheetFrame)->Unit(benchmark::kMillisecond);

// 50 rings at the canvas's middle; their holes overlap there, so a touch at the middle finds
// no painted pixel after trying all 50.
void TransparencyHitTestWorstCase(benchmark::State& state)
{
    auto& sheet = emojiSheet(); // the device with the assets
    sheet.picker->dismissViewControllerAnimated(false);
    Clock::advance(0.5);
    Dispatch::runUntilIdle();
    auto root = sheet.window->rootViewController();
    auto editor = make<PhotoEditorViewController>();
    editor->setModalPresentationStyle(UIModalPresentationStyle::fullScreen);
    editor->checkVideoOrIamge = true;
    root->presentViewController(editor, false);
    Clock::advance(0.5);
    Dispatch::runUntilIdle();
    for (int i = 0; i < 50; ++i)
        editor->didSelectSticker("ring");
    sheet.window->layoutIfNeeded();
    UITouchSynthesis::TouchSession finger(sheet.window.get());
    finger.down(CGPoint { 195, 422 });
    auto top = PhotoEditorViewController::subImageViewsWithView(editor->tempImageView).back();
    auto& recognizer = *top->gestureRecognizers().back(); // the tap, holding the finger
    Ref<UIImageView> found;
    for (auto _ : state) {
        found = editor->touchedImageView(recognizer);
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = found ? 1 : 0;
    state.counters["candidates"] = 50;
    finger.upAll();
    editor->dismissViewControllerAnimated(false);
    Clock::advance(0.5);
    Dispatch::runUntilIdle();
}
BENCHMARK(TransparencyHitTestWorstCase)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runBenchmarks(argc, argv);
}
