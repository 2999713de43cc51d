// A recording as the camera screen makes one, through the capture session at 1920 x 1080 and
// 30 fps on the real clock, pinned to two cores: every frame the clock passes must be in the
// movie. Reports the frames the time called for, those in the file, the dropped ones, the longest
// gap between two frames and how far the sound's end lies from the pictures'.
#include <Support/MediaInputs.h>

#include <AVFoundation/AVCaptureInput.h>
#include <AVFoundation/AVCaptureMovieFileOutput.h>
#include <AVFoundation/AVCaptureSession.h>
#include <AVFoundation/media/MovieTimeline.h>
#include <Dispatch/Clock.h>
#include <Dispatch/Testing.h>
#include <Foundation/Device.h>
#include <Foundation/NSURL.h>
#include <Foundation/PrivacyStore.h>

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

void BM_RecordingDropsOnTwoCores(benchmark::State& state)
{
    if (!mediabench::pinToTwoCores()) {
        state.SkipWithError("cannot pin to CPUs 0 and 1");
        return;
    }
    Clock::setManual(false);
    const auto root = std::filesystem::path(mediabench::scratchFolder()) / "device";
    std::filesystem::create_directories(root / "var/mobile/Media");
    if (!Device::setRoot(root.string()) || !PrivacyStore::setStatus("camera", PrivacyStore::Status::authorized)
        || !PrivacyStore::setStatus("microphone", PrivacyStore::Status::authorized)) {
        state.SkipWithError("cannot prepare the device");
        return;
    }
    auto session = make<AVCaptureSession>();
    session->setSessionPreset(AVCaptureSessionPreset1920x1080);
    session->addInput(AVCaptureDeviceInput::deviceInputWithDevice(AVCaptureDevice::defaultDeviceWithMediaType(AVMediaTypeVideo), nullptr));
    session->addInput(AVCaptureDeviceInput::deviceInputWithDevice(AVCaptureDevice::defaultDeviceWithMediaType(AVMediaTypeAudio), nullptr));
    auto movie = make<AVCaptureMovieFileOutput>();
    session->addOutput(movie);
    session->startRunning();
    const double seconds = static_cast<double>(state.range(0));
    double expected = 0, recorded = 0, longestGap = 0, endGap = 0;
    for (auto _ : state) {
        auto delegate = std::make_shared<Finished>();
        const auto url = NSURL::fileURLWithPath("/var/mobile/Media/recording.mov");
        Clock::advance(0.5); // settled
        const double began = Clock::now();
        movie->startRecordingToOutputFileURL(url, delegate);
        Clock::advance(seconds);
        const double ended = Clock::now();
        movie->stopRecording();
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
    session->stopRunning();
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
