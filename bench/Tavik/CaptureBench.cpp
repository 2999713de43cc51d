// From takePhoto to shutterDidTake for a 4032 x 3024 frame (the Photo preset of the default
// rear camera), side by side with what libjpeg-turbo alone needs to encode and decode a frame of
// that size: the capture path adds a queue hop, the still output's encode, our decode and the
// main-queue delivery on top of that pair. Also the preview's frame rate with the session
// running, on two cores. Real clock; a temporary device root per run.
#include <Support/BenchMain.h>
#include <Support/OursAndPeer.h>
#include <Support/Pictures.h>
#include <Support/SharedFixture.h>

#include <Tavik/capture/ShutterViewController.h>

#include <AVFoundation/AVCaptureSessionPreset.h>
#include <Dispatch/Clock.h>
#include <Dispatch/MainLoop.h>
#include <Dispatch/Testing.h>
#include <Foundation/Device.h>
#include <Foundation/Log.h>
#include <Foundation/PrivacyStore.h>
#include <ImageIO/JPEGCodec.h>
#include <UIKit/UIWindow.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <sched.h>
#include <span>
#include <string>

namespace {

class PhotoCounter : public ShutterViewControllerDelegate {
public:
    std::atomic<int> photos { 0 };
    std::size_t width = 0, height = 0;
    Ref<UIImage> photo;
    void shutterDidTake(ShutterViewController*, const Ref<UIImage>& photo) override
    {
        this->photo = photo;
        width = photo->CGImage()->width();
        height = photo->CGImage()->height();
        ++photos;
    }
};

// One camera screen on the Photo preset, shown in a window, session running.
struct CaptureRig {
    Ref<UIWindow> window = make<UIWindow>();
    Ref<ShutterViewController> controller = make<ShutterViewController>();
    Ref<PhotoCounter> counter = std::make_shared<PhotoCounter>();

    CaptureRig()
    {
        controller->cameraDelegate = Weak<ShutterViewControllerDelegate>(counter);
        controller->audioEnabled = false;
        window->setRootViewController(controller);
        window->makeKeyAndVisible();
        Dispatch::runUntil([&] { return controller->sessionRunning.load(); });
        // The still output gives the preset's full size: ask for the photo size.
        auto session = controller->session;
        controller->sessionQueue->sync([session] { session->setSessionPreset(AVCaptureSessionPresetPhoto); });
        // Let the clock reach a frame of the new size.
        Dispatch::runUntil([start = Clock::now()] { return Clock::now() > start + 0.1; });
    }
};

void prepareDevice()
{
    bench::useProgramDevice({ "camera" });
}

// libjpeg-turbo alone on the very picture the capture delivered: encoded as the still output
// encodes it, then decoded. Milliseconds, or a negative value on failure.
double codecMilliseconds(const CGImage& picture)
{
    bool ok = true;
    const double took = bench::milliseconds([&] {
        auto encoded = imageio::encodeJPEG(picture, { 90 });
        ok = encoded.ok() && imageio::decodeJPEG(std::span<const std::uint8_t>(encoded.value())).ok();
    });
    return ok ? took : -1;
}

// Each round: takePhoto to shutterDidTake (ours), then the codec pair on that photo (the peer).
void BM_TakePhotoToDelivery(benchmark::State& state)
{
    prepareDevice();
    CaptureRig rig;
    bench::OursAndPeer rounds;
    for (auto _ : state) {
        int before = rig.counter->photos.load();
        const double ours = bench::milliseconds([&] {
            rig.controller->takePhoto();
            if (!Dispatch::runUntil([&] { return rig.counter->photos.load() > before; }, 30))
                state.SkipWithError("no photo arrived");
        });
        if (state.error_occurred())
            break;
        state.SetIterationTime(ours / 1000);
        rounds.ours(ours);
        const double peer = codecMilliseconds(*rig.counter->photo->CGImage());
        if (peer < 0) {
            state.SkipWithError("libjpeg-turbo failed on the photo");
            break;
        }
        rounds.peer(peer);
    }
    if (rig.counter->width != 4032 || rig.counter->height != 3024)
        state.SkipWithError("the photo is not 4032 x 3024");
    if (!state.error_occurred())
        rounds.report(state);
}
BENCHMARK(BM_TakePhotoToDelivery)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

void BM_TurboJPEGEncodeDecode4032x3024(benchmark::State& state)
{
    auto image = bench::detailedPicture(4032, 3024);
    for (auto _ : state) {
        auto encoded = imageio::encodeJPEG(*image, { 90 });
        if (!encoded.ok()) {
            state.SkipWithError("encode failed");
            break;
        }
        auto decoded = imageio::decodeJPEG(std::span<const std::uint8_t>(encoded.value()));
        benchmark::DoNotOptimize(decoded);
    }
}
BENCHMARK(BM_TurboJPEGEncodeDecode4032x3024)->Unit(benchmark::kMillisecond)->UseRealTime();

// Preview frames shown per second of real time with the session running, pinned to two cores.
void BM_PreviewFrameRateOnTwoCores(benchmark::State& state)
{
    cpu_set_t cores;
    CPU_ZERO(&cores);
    CPU_SET(0, &cores);
    CPU_SET(1, &cores);
    sched_setaffinity(0, sizeof(cores), &cores);
    prepareDevice();
    CaptureRig rig;
    auto rigSession = rig.controller->session;
    rig.controller->sessionQueue->sync([rigSession] { rigSession->setSessionPreset(AVCaptureSessionPresetHigh); });
    auto layer = rig.controller->previewLayer->videoPreviewLayer();
    double frames = 0, seconds = 0;
    for (auto _ : state) {
        int shown = 0;
        const CGImage* last = layer->contents().get();
        double start = Clock::now();
        while (Clock::now() < start + 1.0) {
            MainLoop::shared().runOnce(true);
            const CGImage* now = layer->contents().get();
            if (now && now != last) {
                ++shown;
                last = now;
            }
        }
        frames += shown;
        seconds += Clock::now() - start;
    }
    state.counters["fps"] = frames / seconds;
}
BENCHMARK(BM_PreviewFrameRateOnTwoCores)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    return bench::runBenchmarks(argc, argv, { .manualClock = false, .quiet = true });
}
