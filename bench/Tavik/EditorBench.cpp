// The editor's three costs, each beside its yardstick measured in the same run:
//  - one drawing touch-move on the 390 x 844 canvas (the whole drawing redrawn at scale 1, then
//    one segment) against a memcpy of the same 390 x 844 x 4 bytes;
//  - the photo save's own work at scale 3 (flatten the canvas to 1170 x 2532, encode it as the
//    album writer does) against libjpeg-turbo encoding that image alone;
//  - the video export through the editor (save tapped, the composition of the editor's overlay
//    over a 10 s 1080 x 1920 recording, until the exporter completes) against the ffmpeg command
//    line laying the editor's own overlay over the same clip with the same codec settings
//    (libx264 veryfast, crf 18, audio copied), and against ffmpeg re-encoding the clip with x264
//    alone: counters `ours`, `peer` and `peer_x264` (seconds), and the CPU seconds of each.
// Real clock; a temporary device root per run; the export and its yardsticks on the same two
// CPUs (0 and 1, or TAVIK_BENCH_CPUS).
#include <Support/MediaInputs.h>

#include <Support/BenchMain.h>
#include <Support/OursAndPeer.h>
#include <Support/Pictures.h>
#include <Support/SharedFixture.h>
#include <Support/WindowPresenter.h>

#include <Tavik/editor/PhotoEditorViewController.h>
#include <Tavik/ui/ViewSnapshot.h>

#include <AVFoundation/AVAssetExportSession.h>
#include <Dispatch/MainLoop.h>
#include <Dispatch/Testing.h>
#include <Foundation/Device.h>
#include <Foundation/Log.h>
#include <Foundation/NSFileManager.h>
#include <Foundation/NSSearchPaths.h>
#include <Foundation/PrivacyStore.h>
#include <ImageIO/JPEGCodec.h>
#include <ImageIO/PNGCodec.h>
#include <UIKit/UIGraphics.h>
#include <UIKit/UITouchSynthesis.h>
#include <UIKit/UIWindow.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

namespace {

using Steady = std::chrono::steady_clock;

double since(Steady::time_point start) { return std::chrono::duration<double>(Steady::now() - start).count(); }

void prepareDevice()
{
    bench::useProgramDevice({ "photos" });
}

// An editor presented full screen in a key window, as the camera screen opens it.
struct EditorRig {
    Ref<UIWindow> window = make<UIWindow>();
    Ref<UIViewController> root = make<UIViewController>();
    Ref<PhotoEditorViewController> editor = make<PhotoEditorViewController>();

    EditorRig(Ref<UIImage> photo, Ref<NSURL> video)
    {
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        editor->setModalPresentationStyle(UIModalPresentationStyle::fullScreen);
        editor->photo = std::move(photo);
        editor->videoURL = std::move(video);
        editor->checkVideoOrIamge = editor->videoURL == nullptr;
        root->presentViewController(editor, false);
        Dispatch::runUntilIdle();
        editor->view()->layoutIfNeeded();
    }
    // A few strokes across the whole canvas, in drawing mode.
    void scribble()
    {
        editor->pencilButtonTapped();
        for (int y = 120; y < 800; y += 170)
            UITouchSynthesis::drag(CGPointMake(30, y), CGPointMake(360, y + 60), 0.1, 12);
        editor->doneButtonTapped();
    }
};

Ref<UIImage> detailedPhoto(int width, int height)
{
    return UIImage::imageWithCGImage(bench::detailedPicture(width, height));
}

// --- One drawing touch-move -------------------------------------------------------------------

void BM_DrawingTouchMove_vs_Memcpy(benchmark::State& state)
{
    prepareDevice();
    EditorRig rig(detailedPhoto(1080, 1920), nullptr);
    rig.scribble(); // a drawing to copy on every move
    rig.editor->pencilButtonTapped();

    bench::MemcpyPeer memcpyCanvas(390 * 844 * 4);
    bench::OursAndPeer rounds(1000); // microseconds

    UITouchSynthesis::TouchSession finger;
    auto down = finger.down(CGPointMake(40, 300));
    int step = 0;
    for (auto _ : state) {
        CGPoint next = CGPointMake(40 + (step % 300), 300 + (step % 2) * 3);
        ++step;
        const double move = bench::milliseconds([&] { finger.move(down, { next }); });
        state.SetIterationTime(move / 1000);
        rounds.ours(move);
        rounds.peer(memcpyCanvas.copyMilliseconds());
    }
    finger.up(down);
    rounds.report(state);
    if (!rig.editor->tempImageView->image() || rig.editor->tempImageView->image()->CGImage()->width() != 390)
        state.SkipWithError("the drawing is not a 390-wide image");
}
BENCHMARK(BM_DrawingTouchMove_vs_Memcpy)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(400);

// --- Photo save at scale 3 --------------------------------------------------------------------

void BM_PhotoFlattenAndEncode_vs_TurboJPEG(benchmark::State& state)
{
    prepareDevice();
    EditorRig rig(detailedPhoto(1080, 1920), nullptr);
    rig.scribble();
    const Ref<UIView>& canvas = rig.editor->canvasView;
    double oursTotal = 0, encodeTotal = 0;
    std::size_t width = 0, height = 0;
    for (auto _ : state) {
        // What the save does before the library's transaction: flatten, then the writer's encode.
        auto start = Steady::now();
        UIGraphicsBeginImageContextWithOptions(canvas->bounds().size, canvas->isOpaque(), 0);
        canvas->drawViewHierarchyInRect(canvas->bounds(), false);
        Ref<UIImage> flat = UIGraphicsGetImageFromCurrentImageContext();
        UIGraphicsEndImageContext();
        if (!flat) {
            state.SkipWithError("no flattened image");
            return;
        }
        auto encoded = imageio::encodeJPEG(*flat->CGImage(), imageio::JPEGEncodeOptions {});
        double ours = since(start);
        benchmark::DoNotOptimize(encoded);
        width = flat->CGImage()->width();
        height = flat->CGImage()->height();

        start = Steady::now();
        auto alone = imageio::encodeJPEG(*flat->CGImage(), imageio::JPEGEncodeOptions {});
        encodeTotal += since(start);
        benchmark::DoNotOptimize(alone);

        state.SetIterationTime(ours);
        oursTotal += ours;
    }
    if (width != 1170 || height != 2532)
        state.SkipWithError("the flattened photo is not 1170 x 2532");
    const double n = static_cast<double>(state.iterations());
    state.counters["save_ms"] = oursTotal / n * 1e3;
    state.counters["turbojpeg_ms"] = encodeTotal / n * 1e3;
    state.counters["save_over_turbojpeg"] = oursTotal / encodeTotal;
}
BENCHMARK(BM_PhotoFlattenAndEncode_vs_TurboJPEG)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// --- Video export through the editor ----------------------------------------------------------

// The overlay the export lays over the video, as a PNG for ffmpeg: the same picture, taken the
// same way (the canvas's drawing layer rendered at the screen's scale).
bool writeOverlayPNG(PhotoEditorViewController& editor, const std::string& path)
{
    Ref<UIImage> overlay = renderedImage(*editor.tempImageView);
    if (!overlay)
        return false;
    auto png = imageio::encodePNG(*overlay->CGImage());
    if (!png)
        return false;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.value().data()), static_cast<std::streamsize>(png.value().size()));
    return std::filesystem::file_size(path) == png.value().size();
}

// The save, and the same command lines as peers. `shown`: the editor is on screen while it saves,
// its window presented as the simulator's window presents it, so the looping movie under the
// canvas is decoded for every frame shown; headless, nothing is shown and the player decodes
// nothing.
void exportAgainstFFmpeg(benchmark::State& state, bool shown)
{
    prepareDevice();
    const mediabench::ExportInputs* inputs = mediabench::exportInputsOnTwoCores(state);
    if (!inputs)
        return;
    const auto& in = *inputs;
    // The clip as the camera leaves it: a file of the device.
    const std::string clip = "/var/mobile/tmp/clip.mov";
    std::filesystem::create_directories(*Device::hostPath("/var/mobile/tmp"));
    std::filesystem::copy_file(in.movie, *Device::hostPath(clip), std::filesystem::copy_options::overwrite_existing);

    // The peers: the same clip, the same codec settings as the export's highest-quality preset
    // (libx264 veryfast, crf 18, x264 choosing its threads from the two CPUs), the sound copied;
    // the overlay peer lays the editor's own overlay, stretched to the render size as the
    // export stretches it, over every frame.
    const std::string overlayPNG = mediabench::scratchFolder() + "/editor-overlay.png";
    const std::string theirs = mediabench::scratchFolder() + "/ffmpeg-overlay.mov";
    const std::string alone = mediabench::scratchFolder() + "/ffmpeg-x264.mov";
    const std::string codec = " -c:v libx264 -preset veryfast -crf 18 -c:a copy ";
    const std::string size = std::to_string(in.width) + ":" + std::to_string(in.height);
    const std::string overlayCommand = mediabench::onBenchCores("ffmpeg -y -v error -i " + in.movie + " -i " + overlayPNG
        + " -filter_complex \"[1:v]scale=" + size + ":flags=bilinear[o];[0:v][o]overlay=0:0\"" + codec + theirs);
    const std::string x264Command = mediabench::onBenchCores("ffmpeg -y -v error -i " + in.movie + codec + alone);

    bench::OursAndPeer rounds(1.0 / 1000); // seconds
    for (auto _ : state) {
        EditorRig rig(nullptr, NSURL::fileURLWithPath(clip));
        rig.scribble();
        const double cpu = mediabench::processCPUSeconds();
        auto start = Steady::now();
        std::optional<bench::WindowPresenter> presenter;
        if (shown)
            presenter.emplace(*rig.window, bench::WindowPresenter::desktopScale(*rig.window));
        rig.editor->saveButtonTapped();
        // The export is over when the save has reported (the library step is timed too, as
        // the user waits for it).
        const bool saved = presenter ? [&] {
            while (rig.editor->isSaving() && since(start) < 600)
                presenter->iterate();
            return !rig.editor->isSaving();
        }()
                                     : Dispatch::runUntil([&] { return !rig.editor->isSaving(); }, 600);
        if (!saved) {
            state.SkipWithError("the export did not finish");
            return;
        }
        const double ours = since(start);
        if (presenter)
            rounds.add("frames_shown_per_s", 1000 * double(presenter->presentedFrames()) / ours);
        presenter.reset();
        // Every thread of the process while the save ran, the editor's looping player included.
        rounds.add("ours_cpu_s", 1000 * (mediabench::processCPUSeconds() - cpu));
        // A successful save dismisses the editor (animated); a failed one leaves it up.
        if (!Dispatch::runUntil([&] { return !rig.root->presentedViewController(); }, 5)) {
            state.SkipWithError("the save failed");
            return;
        }
        if (!writeOverlayPNG(*rig.editor, overlayPNG)) {
            state.SkipWithError("cannot write the overlay for ffmpeg");
            return;
        }
        bool ran = true;
        // Each peer's time, and the CPU its process used.
        auto peer = [&](const std::string& command, const std::string& cpuCounter) {
            const double before = mediabench::childrenCPUSeconds();
            const double took = bench::milliseconds([&] { ran = ran && mediabench::run(command); });
            rounds.add(cpuCounter, 1000 * (mediabench::childrenCPUSeconds() - before));
            return took;
        };
        const double overlay = peer(overlayCommand, "peer_cpu_s");
        const double x264 = peer(x264Command, "peer_x264_cpu_s");
        if (!ran) {
            state.SkipWithError("ffmpeg failed");
            return;
        }
        state.SetIterationTime(ours);
        rounds.ours(1000 * ours);
        rounds.peer(overlay);
        rounds.add("peer_x264", x264);
    }
    rounds.report(state);
}
void BM_EditorExport1080x1920_vs_FFmpeg(benchmark::State& state)
{
    exportAgainstFFmpeg(state, false);
}
BENCHMARK(BM_EditorExport1080x1920_vs_FFmpeg)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_EditorExportShown1080x1920_vs_FFmpeg(benchmark::State& state)
{
    exportAgainstFFmpeg(state, true);
}
BENCHMARK(BM_EditorExportShown1080x1920_vs_FFmpeg)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    return bench::runBenchmarks(argc, argv, { .manualClock = false, .quiet = true });
}
