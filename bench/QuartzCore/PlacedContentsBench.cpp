// The camera preview's picture placed in its layer: a 960 × 540 sensor picture turned upright
// (mirrored for the front camera), aspect-filled into a 390 × 844 point layer and scaled to its
// device pixels, a new picture every iteration, as each camera frame does. Scale 3 is the
// device's; 1.177 the window's on a 1920 × 1080 desktop. BM_PlacedFrameMemcpy copies a frame of
// the same pixel size, the yardstick of the performance table. BM_ResamplePreview runs the
// rear camera's resample alone by each method: 0 per pixel, 1 separable without AVX2, 2 fastest.
#include <QuartzCore/CALayer.h>
#include <QuartzCore/private/ContentsResample.h>
#include <QuartzCore/private/RenderSupport.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr CGSize kLayer { 390, 844 };
constexpr double kWindowScale = 0.92 * 1080 / 844;

CGImageRef sensorPicture(int seed)
{
    constexpr int width = 960, height = 540;
    std::vector<std::uint8_t> rgba(4 * width * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &rgba[4 * (std::size_t(y) * width + x)];
            p[0] = std::uint8_t(x + seed);
            p[1] = std::uint8_t(y * 3);
            p[2] = std::uint8_t((x ^ y) + seed);
            p[3] = 255;
        }
    return CGImage::create(width, height, std::move(rgba));
}

double scaleOf(const benchmark::State& state) { return state.range(0) == 3 ? 3 : kWindowScale; }

// range(0): 3 for the device's scale, anything else for the window's; range(1): 1 for the front
// camera (mirrored).
void BM_PlacedPreview(benchmark::State& state)
{
    auto layer = CALayer::layer();
    layer->setFrame({ { 0, 0 }, kLayer });
    layer->setMasksToBounds(true);
    layer->setContentsGravity(CALayerContentsGravity::resizeAspectFill);
    layer->setContentsOrientation(state.range(1) ? CALayerContentsOrientation::leftMirrored : CALayerContentsOrientation::right);
    layer->setDrawsContentsPlaced(true);
    const CGImageRef pictures[2] = { sensorPicture(0), sensorPicture(7) };
    const double scale = scaleOf(state);
    std::size_t i = 0;
    for (auto _ : state) {
        layer->setContents(pictures[i++ % 2]);
        CGImageRef placed = render::placedContents(*layer, scale);
        benchmark::DoNotOptimize(placed);
    }
    state.SetLabel(std::to_string(int(std::round(kLayer.width * scale))) + "x" + std::to_string(int(std::round(kLayer.height * scale)))
        + (state.range(1) ? " front" : " rear"));
}
BENCHMARK(BM_PlacedPreview)->Args({ 3, 0 })->Args({ 3, 1 })->Args({ 1, 0 })->Args({ 1, 1 })->Unit(benchmark::kMillisecond);

void BM_ResamplePreview(benchmark::State& state)
{
    const double scale = scaleOf(state);
    const std::size_t w = std::size_t(std::round(kLayer.width * scale)), h = std::size_t(std::round(kLayer.height * scale));
    const CGImageRef pictures[2] = { sensorPicture(0), sensorPicture(7) };
    // Upright (the picture turned clockwise), aspect-filled: the height fits, the sides are cut.
    const double fill = double(h) / 960, cut = (540 * fill - double(w)) / 2;
    const CGAffineTransform toImage { 0, -1 / fill, 1 / fill, 0, 0, 540 - cut / fill };
    const auto method = render::ResampleMethod(2 - state.range(1));
    render::PictureBuffers buffers;
    std::size_t i = 0;
    for (auto _ : state) {
        CGImageRef placed = render::resampleContents(*pictures[i++ % 2], toImage, w, h, CGRectMake(0, 0, double(w), double(h)), method, &buffers);
        benchmark::DoNotOptimize(placed);
    }
}
BENCHMARK(BM_ResamplePreview)->ArgsProduct({ { 3, 1 }, { 0, 1, 2 } })->Unit(benchmark::kMillisecond);

void BM_PlacedFrameMemcpy(benchmark::State& state)
{
    const double scale = scaleOf(state);
    const std::size_t bytes = 4 * std::size_t(std::round(kLayer.width * scale)) * std::size_t(std::round(kLayer.height * scale));
    std::vector<std::uint8_t> from(bytes, 1), to(bytes, 0);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlacedFrameMemcpy)->Arg(3)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
