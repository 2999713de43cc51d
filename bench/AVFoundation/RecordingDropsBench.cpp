// A recording as the camera screen makes one, through its capture session at 1920 x 1080 and
// 30 fps on the real clock, pinned to two cores, while the camera screen is drawn as the window
// draws it (at the window's size, every camera picture): every frame the clock passes must be in
// the movie. Reports the frames the time called for, those in the file, the dropped ones, the
// frames the window presented, the longest gap between two frames and how far the sound's end
// lies from the pictures'.
#include <Support/MediaInputs.h>
#include <Support/WindowPresenter.h>

#include <Tavik/camera/TavikCameraViewController.h>

#include <AVFoundation/AVCaptureMovieFileOutput.h>
#include <AVFoundation/AVCaptureSession.h>
#include <AVFoundation/media/MovieTimeline.h>
#include <Dispatch/Clock.h>
#include <Dispatch/MainLoop.h>
#include <Dispatch/Testing.h>
#include <Foundation/Device.h>
#include <Foundation/Log.h>
#include <Foundation/NSURL.h>
#include <Foundation/PrivacyStore.h>
#include <UIKit/UIDeviceProfile.h>
#include <UIKit/UIWindow.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <filesystem>

namespace {

class Finished : public AVCaptureFileOutputRecordingDelegate {
public:
    void captureOutputDidFinishRecording(AVCaptureFileOutput*, const Ref<NSURL>&, const std::vector<Ref<AVCaptureConnection>>&,
        const Ref<NSError>& error) override
    {
        failed = error != nullptr;
        done = true;
    }
    std::atomic<bool> done { false };
    std::atomic<bool> failed { false };
};

// The camera screen presented full screen over a plain root in the key window, its session
// running.
struct CameraScreen {
    Ref<UIWindow> window = make<UIWindow>();
    Ref<UIViewController> root = make<UIViewController>();
    Ref<TavikCameraViewController> camera = make<TavikCameraViewController>();

    bool show()
    {
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        camera->setModalPresentationStyle(UIModalPresentationStyle::fullScreen);
        root->presentViewController(camera, false);
        return Dispatch::runUntil([&] { return camera->captureButton->buttonEnabled; }, 30);
    }
};

void BM_RecordingDropsOnTwoCores(benchmark::State& state)
{
    if (!mediabench::pinToTwoCores()) {
        state.SkipWithError("cannot pin to CPUs 0 and 1");
        return;
    }
    Clock::setManual(false);
    Log::setStandardOutputEnabled(false);
    const auto root = std::filesystem::path(mediabench::scratchFolder()) / "device";
    std::filesystem::create_directories(root / "var/mobile/Media");
    if (!Device::setRoot(root.string()) || !PrivacyStore::setStatus("camera", PrivacyStore::Status::authorized)
        || !PrivacyStore::setStatus("microphone", PrivacyStore::Status::authorized)) {
        state.SkipWithError("cannot prepare the device");
        return;
    }
    UIDeviceProfile::setCurrent("iphone-14");
    CameraScreen screen;
    if (!screen.show()) {
        state.SkipWithError("the camera screen did not start its session");
        return;
    }
    auto movie = screen.camera->movieFileOutput.load();
    const CaptureSessionState session = screen.camera->session->state();
    if (!movie || session.width != 1920 || session.height != 1080) {
        state.SkipWithError("the camera screen does not record 1920 x 1080");
        return;
    }
    bench::WindowPresenter presenter(*screen.window, bench::WindowPresenter::desktopScale(*screen.window));
    const double seconds = static_cast<double>(state.range(0));
    double expected = 0, recorded = 0, longestGap = 0, endGap = 0, presented = 0;
    for (auto _ : state) {
        auto delegate = std::make_shared<Finished>();
        const auto url = NSURL::fileURLWithPath("/var/mobile/Media/recording.mov");
        presenter.runFor(0.5); // settled, the window drawing
        const double began = Clock::now();
        const auto framesBefore = presenter.presentedFrames();
        movie->startRecordingToOutputFileURL(url, delegate);
        presenter.runFor(seconds);
        const double ended = Clock::now();
        movie->stopRecording();
        presented += static_cast<double>(presenter.presentedFrames() - framesBefore);
        if (!Dispatch::runUntil([&] { return delegate->done.load(); }, 120) || delegate->failed) {
            state.SkipWithError("the recording failed");
            return;
        }
        state.SetIterationTime(ended - began);
        auto timeline = readMovieTimeline((root / "var/mobile/Media/recording.mov").string());
        if (!timeline || !timeline.value().hasVideo()) {
            state.SkipWithError("the movie cannot be read");
            return;
        }
        const MovieTimeline& t = timeline.value();
        // Frames due in [start, stop): those whose time the clock passed while recording.
        expected += std::floor((ended - began) * 30);
        recorded += static_cast<double>(t.videoFrameTimes.size());
        longestGap = std::max(longestGap, t.longestVideoGap());
        if (t.audioEnd)
            endGap = std::max(endGap, std::abs(*t.audioEnd - *t.videoEnd()));
    }
    // Drawn at the window's refresh while pictures come at 30 a second: a window that fell far
    // behind would hide drops it caused.
    state.counters["frames_presented"] = presented;
    state.counters["frames_expected"] = expected;
    state.counters["frames_recorded"] = recorded;
    state.counters["frames_dropped"] = std::max(0.0, expected - recorded);
    state.counters["longest_gap_ms"] = 1000 * longestGap;
    state.counters["audio_end_gap_ms"] = 1000 * endGap;
    // The performance table's row: the frames dropped out of those the time called for.
    state.counters["ours"] = state.counters["frames_dropped"];
    state.counters["peer"] = expected;
}
BENCHMARK(BM_RecordingDropsOnTwoCores)->Arg(60)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
