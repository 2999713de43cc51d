// Still capture at the Photo preset (4032 x 3024): from the request to the decoded picture, as
// the capture controller does it (captureStillImageAsynchronously..., then the JPEG decoded into
// an image), against libjpeg-turbo's own encode and decode of that very frame. The budget is
// 1.2 x the codec's time; both are measured in the same run and the ratio is reported.
#include <Support/BenchMain.h>
#include <Support/SharedFixture.h>

#include <AVFoundation/AVCaptureInput.h>
#include <AVFoundation/AVCaptureSession.h>
#include <AVFoundation/AVCaptureStillImageOutput.h>
#include <AVFoundation/capture/SyntheticFrameSource.h>
#include <Dispatch/Clock.h>
#include <Foundation/Device.h>
#include <Foundation/PrivacyStore.h>
#include <ImageIO/JPEGCodec.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <span>

namespace {

using Seconds = std::chrono::duration<double>;

struct Rig {
    Ref<AVCaptureSession> session;
    Ref<AVCaptureStillImageOutput> still;
};

Rig& rig()
{
    static Rig r = [] {
        bench::useProgramDevice({ "camera" });
        Rig rig;
        rig.session = make<AVCaptureSession>();
        rig.session->setSessionPreset(AVCaptureSessionPresetPhoto);
        rig.session->addInput(AVCaptureDeviceInput::deviceInputWithDevice(AVCaptureDevice::defaultDeviceWithMediaType(AVMediaTypeVideo), nullptr));
        rig.still = make<AVCaptureStillImageOutput>();
        rig.session->addOutput(rig.still);
        rig.session->startRunning();
        return rig;
    }();
    return r;
}

// One request, waited for, then decoded. Seconds, or a negative value on failure.
double captureOnce()
{
    std::mutex lock;
    std::condition_variable done;
    bool answered = false;
    Ref<NSData> jpeg;
    const auto start = std::chrono::steady_clock::now();
    rig().still->captureStillImageAsynchronouslyFromConnection(rig().still->connectionWithMediaType(AVMediaTypeVideo),
        [&](const CMSampleBufferRef& buffer, const Ref<NSError>&) {
            std::lock_guard guard(lock);
            jpeg = AVCaptureStillImageOutput::jpegStillImageNSDataRepresentation(buffer);
            answered = true;
            done.notify_one();
        });
    {
        std::unique_lock wait(lock);
        done.wait(wait, [&] { return answered; });
    }
    if (!jpeg)
        return -1;
    auto image = imageio::decodeJPEG(std::span<const std::uint8_t>(jpeg->bytes(), jpeg->length()));
    if (!image || image.value().image->width() != 4032)
        return -1;
    return Seconds(std::chrono::steady_clock::now() - start).count();
}

// libjpeg-turbo alone: the same frame, encoded as the output encodes it, then decoded.
double codecOnce(const CGImage& frame)
{
    const auto start = std::chrono::steady_clock::now();
    imageio::JPEGEncodeOptions options;
    options.quality = 90;
    auto jpeg = imageio::encodeJPEG(frame, options);
    if (!jpeg)
        return -1;
    auto image = imageio::decodeJPEG(jpeg.value());
    if (!image)
        return -1;
    return Seconds(std::chrono::steady_clock::now() - start).count();
}

void BM_StillCapturePhotoPreset(benchmark::State& state)
{
    auto source = SyntheticFrameSource::make(4032, 3024, "BACK", false);
    CGImageRef frame = source->frameAt(Clock::now());
    double capture = 0, codec = 0;
    long rounds = 0;
    for (auto _ : state) {
        // Alternate the two so that both see the same machine state.
        const double c = captureOnce();
        const double r = codecOnce(*frame);
        if (c < 0 || r < 0) {
            state.SkipWithError("capture or codec failed");
            return;
        }
        capture += c;
        codec += r;
        ++rounds;
        state.SetIterationTime(c);
    }
    state.counters["capture_ms"] = 1000 * capture / double(rounds);
    state.counters["turbojpeg_ms"] = 1000 * codec / double(rounds);
    state.counters["ratio"] = capture / codec;
    state.counters["within_1.2x"] = capture / codec <= 1.2 ? 1 : 0;
}
BENCHMARK(BM_StillCapturePhotoPreset)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    return bench::runBenchmarks(argc, argv, { .manualClock = false });
}
