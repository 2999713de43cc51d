// From takePhoto to shutterDidTake for a 4032 x 3024 frame (the Photo preset of the default
// rear camera), against what libjpeg-turbo alone needs to encode and decode that picture: the
// capture path adds the camera's picture, a queue hop, the still output's encode, our decode and
// the main-queue delivery on top of that pair. Also the preview's frame rate with the session
// running, on two cores. Real clock; a temporary device root per run.
#include <Support/BenchMain.h>
#include <Support/OursAndPeer.h>
#include <Support/SharedFixture.h>

#include <Tavik/capture/ShutterViewController.h>

#include <AVFoundation/AVCaptureSessionPreset.h>
#include <AVFoundation/capture/SyntheticFrameSource.h>
#include <Dispatch/Clock.h>
#include <Dispatch/MainLoop.h>
#include <Dispatch/Testing.h>
#include <Foundation/Device.h>
#include <Foundation/Log.h>
#include <Foundation/PrivacyStore.h>
#include <UIKit/UIWindow.h>

#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <sched.h>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace {

class PhotoCounter : public ShutterViewControllerDelegate {
public:
    std::atomic<int> photos { 0 };
    void shutterDidTake(ShutterViewController*, const Ref<UIImage>& photo) override
    {
        last = photo->CGImage();
        ++photos;
    }
    // The latest photo's pixels, let go by the counter (main thread).
    Ref<CGImage> takeLast() { return std::exchange(last, nullptr); }

private:
    Ref<CGImage> last;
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

// libjpeg-turbo alone on one picture, doing the least it can: compress into a buffer of the
// worst-case size made once, decompress into pixels allocated once.
class TurboJPEGPeer {
public:
    TurboJPEGPeer()
        : m_compressor(tjInitCompress())
        , m_decompressor(tjInitDecompress())
    {
    }
    ~TurboJPEGPeer()
    {
        tjFree(m_jpeg);
        tjDestroy(m_compressor);
        tjDestroy(m_decompressor);
    }
    TurboJPEGPeer(const TurboJPEGPeer&) = delete;
    TurboJPEGPeer& operator=(const TurboJPEGPeer&) = delete;

    // Quality 90 and 4:2:0, as the still output encodes. False when either step fails.
    bool encodeAndDecode(const CGImage& frame)
    {
        const int width = static_cast<int>(frame.width()), height = static_cast<int>(frame.height());
        if (!m_jpeg) {
            m_capacity = tjBufSize(width, height, TJSAMP_420);
            m_jpeg = tjAlloc(static_cast<int>(m_capacity));
            m_pixels.resize(frame.width() * frame.height() * 4);
        }
        unsigned long size = m_capacity;
        if (tjCompress2(m_compressor, frame.row(0), width, static_cast<int>(frame.bytesPerRow()), height, TJPF_RGBX, &m_jpeg,
                &size, TJSAMP_420, 90, TJFLAG_NOREALLOC)
            != 0)
            return false;
        m_size = size;
        return tjDecompress2(m_decompressor, m_jpeg, size, m_pixels.data(), width, width * 4, height, TJPF_RGBA, 0) == 0;
    }
    const std::vector<std::uint8_t>& pixels() const { return m_pixels; }

private:
    tjhandle m_compressor;
    tjhandle m_decompressor;
    unsigned char* m_jpeg = nullptr;
    unsigned long m_capacity = 0;
    unsigned long m_size = 0;
    std::vector<std::uint8_t> m_pixels;
};

// The mean difference per colour byte between a photo and the peer's decoded pixels.
double meanDifference(const CGImage& photo, const std::vector<std::uint8_t>& pixels)
{
    double sum = 0;
    for (std::size_t y = 0; y < photo.height(); ++y) {
        const std::uint8_t* a = photo.row(y);
        const std::uint8_t* b = pixels.data() + y * photo.width() * 4;
        for (std::size_t x = 0; x < photo.width() * 4; x += 4)
            sum += std::abs(a[x] - b[x]) + std::abs(a[x + 1] - b[x + 1]) + std::abs(a[x + 2] - b[x + 2]);
    }
    return sum / double(photo.width() * photo.height() * 3);
}

// From takePhoto to shutterDidTake (ours) against libjpeg-turbo's encode and decode of the very
// picture the camera took (peer), alternated round by round; medians in milliseconds. The peer's
// frame comes from a camera of the same size and posture at the frame the request fell on, and
// its decoded pixels must be the delivered photo's.
void BM_TakePhotoToDelivery(benchmark::State& state)
{
    prepareDevice();
    CaptureRig rig;
    auto camera = SyntheticFrameSource::make(4032, 3024, "BACK", false);
    TurboJPEGPeer peer;
    bench::OursAndPeer rounds;
    double difference = 0;
    int round = 0;
    for (auto _ : state) {
        const int before = rig.counter->photos.load();
        const double start = Clock::now();
        rig.controller->takePhoto();
        if (!Dispatch::runUntil([&] { return rig.counter->photos.load() > before; }, 30)) {
            state.SkipWithError("no photo arrived");
            return;
        }
        const double took = Clock::now() - start;
        // The frame the still output took: the one due when it was asked (or, when the request
        // fell on a frame's edge, the next one; the check below tries both).
        const CaptureSessionState session = rig.controller->session->state();
        const double due = session.frameTime(session.frameIndexAt(start));
        CGImageRef frame = camera->frameAt(due);
        const double peerStart = Clock::now();
        if (!peer.encodeAndDecode(*frame)) {
            state.SkipWithError("libjpeg-turbo failed");
            return;
        }
        const double peerTook = Clock::now() - peerStart;
        frame = nullptr;
        Ref<CGImage> photo = rig.counter->takeLast();
        if (!photo || photo->width() != 4032 || photo->height() != 3024) {
            state.SkipWithError("the photo is not 4032 x 3024");
            return;
        }
        double seen = meanDifference(*photo, peer.pixels());
        if (seen > 0 && peer.encodeAndDecode(*camera->frameAt(due + 1 / session.frameRate)))
            seen = std::min(seen, meanDifference(*photo, peer.pixels()));
        difference = std::max(difference, seen);
        // The first rounds make the codec handles, the camera's picture and the pixel memory.
        if (round++ < 2)
            continue;
        rounds.ours(1000 * took);
        rounds.peer(1000 * peerTook);
        rounds.add("ratio", took / peerTook);
    }
    // The same picture through the same encoder decodes to the same pixels.
    if (difference > 0.01) {
        state.SkipWithError("the peer encoded another picture than the one captured");
        return;
    }
    rounds.report(state);
    state.counters["mean_difference"] = difference;
}
BENCHMARK(BM_TakePhotoToDelivery)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(17);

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
