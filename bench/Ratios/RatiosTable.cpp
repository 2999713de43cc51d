// The performance table: each of our figures measured against its peer in the same run, on one
// core, printed as a table and written to build/bench/ratios.json (a list of objects with name,
// ours, peer, ratio, target and unit). bench/README.md says how each peer is run.
//
// Frames are what the window presents: the camera screen's tree drawn into a retained frame
// after each new camera picture (the preview placed once per picture, the blurred controls
// recomputed over it, everything else reused), at the device's scale and at the window's.
#include <Tavik/camera/TavikCameraViewController.h>

#include <AVFoundation/AVAudioSession.h>
#include <AVFoundation/capture/CaptureDevices.h>
#include <Dispatch/Clock.h>
#include <Dispatch/MainLoop.h>
#include <Dispatch/Testing.h>
#include <Foundation/Device.h>
#include <Foundation/Log.h>
#include <Foundation/PrivacyStore.h>
#include <QuartzCore/CARetainedFrame.h>
#include <UIKit/UIDeviceProfile.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UIWindow.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sched.h>
#include <string>
#include <vector>

namespace {

struct Ratio {
    std::string name;
    double ours = 0, peer = 0, target = 0;
    std::string unit;
    double ratio() const { return peer > 0 ? ours / peer : 0; }
};

double seconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The median time of `rounds` runs of `work`, in milliseconds.
double timeMedian(int rounds, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        double start = seconds();
        work();
        times.push_back(1000 * (seconds() - start));
    }
    return median(times);
}

double memcpyMilliseconds(std::size_t bytes)
{
    std::vector<std::uint8_t> from(bytes, 1), to(bytes, 0);
    return timeMedian(31, [&] {
        std::memcpy(to.data(), from.data(), bytes);
        asm volatile("" : : "r"(to.data()) : "memory");
    });
}

// The camera screen presented full screen over a plain root, its session running.
struct CameraScreen {
    Ref<UIWindow> window = make<UIWindow>();
    Ref<UIViewController> root = make<UIViewController>();
    Ref<TavikCameraViewController> camera = make<TavikCameraViewController>();

    CameraScreen()
    {
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        camera->setModalPresentationStyle(UIModalPresentationStyle::fullScreen);
        root->presentViewController(camera, false);
        Dispatch::runUntil([&] { return camera->captureButton->buttonEnabled; }, 30);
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

// Per presented frame: a new camera picture, then the window's retained frame brought up to date.
double cameraFrameMilliseconds(CameraScreen& screen, double scale, int frames)
{
    CARetainedFrame frame;
    CGSize size = screen.window->bounds().size;
    screen.nextPicture();
    frame.update(*screen.window->layer(), size, scale);
    std::vector<double> times;
    for (int i = 0; i < frames; ++i) {
        if (!screen.nextPicture())
            break;
        screen.window->layoutIfNeeded();
        screen.window->layer()->displayTreeIfNeeded();
        double start = seconds();
        frame.update(*screen.window->layer(), size, scale);
        times.push_back(1000 * (seconds() - start));
    }
    return median(times);
}

std::size_t framePixels(CGSize points, double scale)
{
    return std::size_t(std::ceil(points.width * scale - 1e-9)) * std::size_t(std::ceil(points.height * scale - 1e-9));
}

void prepareDevice()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "tavik-ratios-XXXXXX").string();
    if (mkdtemp(pattern.data()))
        Device::setRoot(pattern);
    Log::setStandardOutputEnabled(false);
    UIDeviceProfile::setCurrent("iphone-14");
    PrivacyStore::setStatus("camera", PrivacyStore::Status::authorized);
    PrivacyStore::setStatus("microphone", PrivacyStore::Status::authorized);
    (void)MainLoop::shared();
}

void writeTable(const std::vector<Ratio>& ratios, const std::string& path)
{
    std::printf("\n%-34s %12s %12s %8s %8s  %s\n", "ratio", "ours", "peer", "ratio", "target", "unit");
    for (const Ratio& r : ratios)
        std::printf("%-34s %12.3f %12.3f %8.2f %8.2f  %s%s\n", r.name.c_str(), r.ours, r.peer, r.ratio(), r.target,
            r.unit.c_str(), r.ratio() <= r.target ? "" : "  (target missed)");
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path);
    out << "[\n";
    for (std::size_t i = 0; i < ratios.size(); ++i) {
        const Ratio& r = ratios[i];
        char line[512];
        std::snprintf(line, sizeof line,
            "  {\"name\": \"%s\", \"ours\": %.4f, \"peer\": %.4f, \"ratio\": %.4f, \"target\": %.2f, \"unit\": \"%s\"}%s\n",
            r.name.c_str(), r.ours, r.peer, r.ratio(), r.target, r.unit.c_str(), i + 1 < ratios.size() ? "," : "");
        out << line;
    }
    out << "]\n";
    std::printf("\nwritten to %s\n", path.c_str());
}

} // namespace

int main(int argc, char** argv)
{
    std::string output = argc > 1 ? argv[1] : "build/bench/ratios.json";
    // One core, as the targets are stated.
    cpu_set_t core;
    CPU_ZERO(&core);
    CPU_SET(sched_getcpu() >= 0 ? sched_getcpu() : 0, &core);
    sched_setaffinity(0, sizeof core, &core);
    prepareDevice();

    std::vector<Ratio> ratios;
    {
        CameraScreen screen;
        const CGSize points = screen.window->bounds().size;
        const double deviceScale = UIScreen::mainScreen()->scale();
        // The window's scale on a 1920 x 1080 desktop (the simulator fits the window to 92 % of
        // the desktop's height).
        const double windowScale = std::min(deviceScale, 0.92 * 1080 / points.height);
        ratios.push_back({ "camera-frame-vs-memcpy", cameraFrameMilliseconds(screen, deviceScale, 45),
            memcpyMilliseconds(4 * framePixels(points, deviceScale)), 10, "ms per presented frame" });
        ratios.push_back({ "camera-frame-window-vs-memcpy", cameraFrameMilliseconds(screen, windowScale, 45),
            memcpyMilliseconds(4 * framePixels(points, windowScale)), 4, "ms per presented frame" });
    }
    writeTable(ratios, output);
    return 0;
}
