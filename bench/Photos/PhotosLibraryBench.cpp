// What the Library grid costs with 1,000 items at the default profile's scale 3, each against a
// memcpy of one 1170 × 2532 frame (the least a frame can cost):
//  - the first frame after the tab is chosen: a new grid, its visible thumbnails decoded (cold
//    cache, libjpeg-turbo's scaled decoding) and the window rendered;
//  - one scrolling frame: the grid moved by 40 points (a row comes into view from the warm
//    cache), laid out and rendered.
// ThumbnailDecodedPixels reports how many pixels one thumbnail's decode produced, against the
// photo's full size: a grid never decodes a photo at full size.
#include <Support/BenchMain.h>
#include <Support/ScratchRoot.h>
#include <Support/SharedFixture.h>

#include <LibraryGridViewController.h>

#include <Dispatch/Clock.h>
#include <Dispatch/MainLoop.h>
#include <Dispatch/Testing.h>
#include <Foundation/Device.h>
#include <Foundation/NSBundle.h>
#include <Foundation/NSFileManager.h>
#include <Foundation/PrivacyStore.h>
#include <Foundation/PropertyListFiles.h>
#include <ImageIO/JPEGCodec.h>
#include <Photos/Photos.h>
#include <UIKit/UIDeviceProfile.h>
#include <UIKit/UIFrameLoop.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UIWindow.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

constexpr std::size_t itemCount = 1000;
constexpr std::size_t frameBytes = 1170u * 2532 * 4;

// A 1080 × 1920 photo as the camera saves it (shades of grey, so the files stay small).
std::vector<std::uint8_t> cameraPhoto()
{
    std::vector<std::uint8_t> rgba(4u * 1080 * 1920);
    for (std::size_t i = 0; i < 1080u * 1920; ++i) {
        auto v = std::uint8_t((i % 1080) * 255 / 1080);
        rgba[4 * i] = rgba[4 * i + 1] = rgba[4 * i + 2] = v;
        rgba[4 * i + 3] = 255;
    }
    return imageio::encodeJPEG(*CGImage::create(1080, 1920, std::move(rgba), CGImageAlphaInfo::NoneSkipLast)).value();
}

// The Photos app's device with a library of itemCount photos and a key window.
struct Library {
    bench::ScratchDevice device;
    Ref<UIWindow> window;

    Library()
    {
        device.installApp("/Applications/MobileSlideshow.app", "com.apple.mobileslideshow");
        PrivacyStore::setStatus("photos", PrivacyStore::Status::authorized);

        auto photo = cameraPhoto();
        for (std::size_t added = 0; added < itemCount; added += 100) {
            std::atomic<bool> done { false };
            PHPhotoLibrary::sharedPhotoLibrary()->performChanges([&photo] {
                for (int i = 0; i < 100; ++i)
                    PHAssetChangeRequest::creationRequestForAssetFromImageData(photo);
            }, [&done](bool, const Ref<NSError>&) { done = true; });
            Dispatch::runUntil([&] { return done.load(); });
        }
        UIDeviceProfile::setCurrent("iphone-14");
        window = make<UIWindow>();
        window->makeKeyAndVisible();
    }
    ~Library()
    {
        window.reset();
        Dispatch::runUntilIdle();
    }
};

Library& library()
{
    return bench::sharedFixture<Library>();
}

// Every visible cell shows its full thumbnail (not the degraded first one).
bool thumbnailsShown(const LibraryGridViewController& grid)
{
    for (const auto& cell : grid.collectionView()->visibleCells()) {
        auto image = cast<UIImageView>(cell->contentView()->subviews().front())->image();
        if (!image || image->size().width < 300)
            return false;
    }
    return true;
}

void FirstFrameAfterTheTabIsChosen(benchmark::State& state)
{
    auto& lib = library();
    for (auto _ : state) {
        PHImageManager::defaultManager()->removeAllCachedImages();
        auto grid = make<LibraryGridViewController>();
        lib.window->setRootViewController(grid);
        lib.window->layoutIfNeeded();
        Dispatch::runUntil([&] { return thumbnailsShown(*grid); });
        auto image = UIWindowRenderImage(*lib.window, 3);
        benchmark::DoNotOptimize(image);
    }
    state.counters["visibleCells"] = double(cast<LibraryGridViewController>(lib.window->rootViewController())->collectionView()->visibleCells().size());
}
BENCHMARK(FirstFrameAfterTheTabIsChosen)->Unit(benchmark::kMillisecond);

void OneScrollingFrame(benchmark::State& state)
{
    auto& lib = library();
    auto grid = make<LibraryGridViewController>();
    lib.window->setRootViewController(grid);
    lib.window->layoutIfNeeded();
    auto collection = grid->collectionView();
    CGFloat end = collection->contentOffset().y;
    CGFloat y = end;
    // Warm the cache over the range the loop scrolls through.
    for (int step = 0; step < 60; ++step) {
        collection->setContentOffset(CGPointMake(0, end - 40 * step));
        lib.window->layoutIfNeeded();
        Dispatch::runUntil([&] { return thumbnailsShown(*grid); });
    }
    for (auto _ : state) {
        y -= 40;
        if (y < end - 40 * 59)
            y = end;
        collection->setContentOffset(CGPointMake(0, y));
        lib.window->layoutIfNeeded();
        Dispatch::runUntil([&] { return thumbnailsShown(*grid); });
        auto image = UIWindowRenderImage(*lib.window, 3);
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(OneScrollingFrame)->Unit(benchmark::kMillisecond);

void MemcpyOfOneFrame(benchmark::State& state)
{
    std::vector<std::uint8_t> from(frameBytes, 1), to(frameBytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), frameBytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(MemcpyOfOneFrame)->Unit(benchmark::kMillisecond);

void ThumbnailDecodedPixels(benchmark::State& state)
{
    auto photo = cameraPhoto();
    imageio::DecodeOptions options;
    options.minimumSize = { 388, 388 };
    std::size_t pixels = 0;
    for (auto _ : state) {
        auto decoded = imageio::decodeJPEG(photo, options);
        pixels = decoded.value().image->width() * decoded.value().image->height();
        benchmark::DoNotOptimize(decoded);
    }
    state.counters["decodedPixels"] = double(pixels);
    state.counters["fullPixels"] = 1080.0 * 1920;
}
BENCHMARK(ThumbnailDecodedPixels)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runBenchmarks(argc, argv);
}
