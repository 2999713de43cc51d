// The camera screen's presented frame against a memcpy of a frame of the same size, at the
// device's scale (3) and at the window's scale on a 1920 x 1080 desktop (the simulator fits the
// window to 92 % of the desktop's height).
//
// Frames are what the window presents: the camera screen's tree drawn into a retained frame
// after each new camera picture (the preview placed once per picture, the blurred controls
// recomputed over it, everything else reused). The synthetic camera's own drawing of its picture
// happens before the timed part (it is the camera's cost, not the screen's).
#include <Support/BenchMain.h>
#include <Support/OursAndPeer.h>
#include <Support/ScratchRoot.h>
#include <Support/SharedFixture.h>

#include <Tavik/camera/TavikCameraViewController.h>

#include <Dispatch/MainLoop.h>
#include <Dispatch/Testing.h>
#include <Foundation/Device.h>
#include <Foundation/PrivacyStore.h>
#include <QuartzCore/CARetainedFrame.h>
#include <UIKit/UIDeviceProfile.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UIWindow.h>

#include <algorithm>
#include <cmath>

namespace {

// The camera screen presented full screen over a plain root, its session running, on its own
// device root.
struct CameraScreen {
    bench::ScratchDevice device { "tavik-camera-bench" };
    Ref<UIWindow> window;
    Ref<UIViewController> root = make<UIViewController>();
    Ref<TavikCameraViewController> camera;

    CameraScreen()
    {
        UIDeviceProfile::setCurrent("iphone-14");
        PrivacyStore::setStatus("camera", PrivacyStore::Status::authorized);
        PrivacyStore::setStatus("microphone", PrivacyStore::Status::authorized);
        window = make<UIWindow>();
        camera = make<TavikCameraViewController>();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        camera->setModalPresentationStyle(UIModalPresentationStyle::fullScreen);
        root->presentViewController(camera, false);
        Dispatch::runUntil([&] { return camera->captureButton->buttonEnabled; }, 30);
    }
    ~CameraScreen()
    {
        camera.reset();
        root.reset();
        window.reset();
    }

    // Waits for the preview's next camera picture (the session delivers them on the clock).
    bool nextPicture()
    {
        CALayer* preview = camera->previewLayer ? camera->previewLayer->layer().get() : nullptr;
        if (!preview)
            return false;
        CGImageRef before = preview->contents();
        return Dispatch::runUntil([&] { return preview->contents() && preview->contents() != before; }, 5);
    }
};

CameraScreen& cameraScreen()
{
    return bench::sharedFixture<CameraScreen>();
}

std::size_t framePixels(CGSize points, double scale)
{
    return std::size_t(std::ceil(points.width * scale - 1e-9)) * std::size_t(std::ceil(points.height * scale - 1e-9));
}

// Per round: a new camera picture, then the window's retained frame brought up to date (ours),
// then a memcpy of a frame of that many pixels (the peer).
void presentFrames(benchmark::State& state, double scale)
{
    CameraScreen& screen = cameraScreen();
    const CGSize size = screen.window->bounds().size;
    CARetainedFrame frame;
    if (!screen.nextPicture()) {
        state.SkipWithError("the camera shows no picture");
        return;
    }
    frame.update(*screen.window->layer(), size, scale);
    bench::MemcpyPeer memcpyFrame(4 * framePixels(size, scale));
    bench::OursAndPeer rounds;
    for (auto _ : state) {
        if (!screen.nextPicture()) {
            state.SkipWithError("the camera stopped delivering pictures");
            return;
        }
        screen.window->layoutIfNeeded();
        screen.window->layer()->displayTreeIfNeeded();
        const double ours = bench::milliseconds([&] { frame.update(*screen.window->layer(), size, scale); });
        state.SetIterationTime(ours / 1000);
        rounds.ours(ours);
        rounds.peer(memcpyFrame.copyMilliseconds());
    }
    rounds.report(state);
}

void CameraFrameDeviceScale(benchmark::State& state)
{
    presentFrames(state, UIScreen::mainScreen()->scale());
}
BENCHMARK(CameraFrameDeviceScale)->UseManualTime()->Iterations(45)->Unit(benchmark::kMillisecond);

void CameraFrameWindowScale(benchmark::State& state)
{
    const CGSize points = cameraScreen().window->bounds().size;
    presentFrames(state, std::min(UIScreen::mainScreen()->scale(), 0.92 * 1080 / points.height));
}
BENCHMARK(CameraFrameWindowScale)->UseManualTime()->Iterations(45)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runBenchmarks(argc, argv, { .manualClock = false, .quiet = true });
}
