// One frame of a busy screen: 40 rounded, bordered, shadowed controls on a 390 × 844 point
// screen at scale 3 (1170 × 2532 pixels), as the window and screenshots draw it.
#include <QuartzCore/CALayer.h>
#include <QuartzCore/CARenderer.h>

#include <benchmark/benchmark.h>

namespace {

constexpr CGSize kScreen { 390, 844 };
constexpr double kScale = 3;

Ref<CALayer> makeScreen()
{
    auto screen = CALayer::layer();
    screen->setFrame({ { 0, 0 }, kScreen });
    screen->setBackgroundColor({ 0.1, 0.1, 0.12, 1 });
    // 4 columns × 10 rows of 80 × 64 point cards.
    for (int i = 0; i < 40; ++i) {
        auto card = CALayer::layer();
        double x = 15 + (i % 4) * 92.5, y = 20 + (i / 4) * 80.0;
        card->setFrame(CGRectMake(x, y, 80, 64));
        card->setBackgroundColor({ 0.2 + 0.015 * i, 0.4, 0.8, 1 });
        card->setCornerRadius(16);
        card->setCornerCurve(kCACornerCurveContinuous);
        card->setBorderWidth(2);
        card->setBorderColor({ 1, 1, 1, 0.8 });
        card->setShadowOpacity(0.3);
        card->setShadowRadius(6);
        card->setShadowOffset({ 0, 3 });
        screen->addSublayer(card);
    }
    return screen;
}

// A new image each frame, as a screenshot or the window's frame takes it.
void BM_RenderScreenImage(benchmark::State& state)
{
    auto screen = makeScreen();
    for (auto _ : state) {
        CGImageRef image = CARenderer::shared().renderImage(*screen, kScreen, kScale);
        benchmark::DoNotOptimize(image);
    }
    state.SetLabel("1170x2532, 40 layers");
}
BENCHMARK(BM_RenderScreenImage)->Unit(benchmark::kMillisecond);

// Into one reused context, leaving out the allocation of a new frame buffer.
void BM_RenderScreenReusedContext(benchmark::State& state)
{
    auto screen = makeScreen();
    CGContextRef context = CGBitmapContextCreate(nullptr, 1170, 2532, 8, 0, CGColorSpaceCreateDeviceRGB(),
        kCGImageAlphaPremultipliedLast);
    CGContextScaleCTM(context, kScale, kScale);
    for (auto _ : state) {
        CARenderer::shared().render(*screen, context);
        benchmark::DoNotOptimize(CGBitmapContextGetData(context));
    }
}
BENCHMARK(BM_RenderScreenReusedContext)->Unit(benchmark::kMillisecond);

// The same frame with the shadow masks rebuilt every time (the first frame's cost).
void BM_RenderScreenColdShadows(benchmark::State& state)
{
    auto screen = makeScreen();
    for (auto _ : state) {
        CARenderer::shared().clearCaches();
        CGImageRef image = CARenderer::shared().renderImage(*screen, kScreen, kScale);
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(BM_RenderScreenColdShadows)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
