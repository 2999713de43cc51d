// Export of a 10-second 1080 x 1920 clip at 30 fps with a full-frame transparent overlay, ours
// against the ffmpeg command line at the same codec settings, both pinned to two cores, in one
// run. Each iteration times both; the counters report the mean seconds and ours / ffmpeg.
#include <Support/MediaInputs.h>

#include <AVFoundation/media/MovieExporter.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <iterator>

namespace {

using Clock = std::chrono::steady_clock;

CGImageRef loadOverlay(const mediabench::ExportInputs& in)
{
    std::ifstream file(in.overlayRGBA, std::ios::binary);
    std::vector<std::uint8_t> pixels((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return CGImage::create(in.width, in.height, std::move(pixels));
}

double seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// `useCallback`: composite in the per-frame callback (the RGBA path a layer-tree renderer takes)
// instead of handing the still overlay to the exporter.
void exportAgainstFFmpeg(benchmark::State& state, bool useCallback)
{
    const mediabench::ExportInputs* inputs = mediabench::exportInputsOnTwoCores(state);
    if (!inputs)
        return;
    const auto& in = *inputs;
    const CGImageRef overlay = loadOverlay(in);
    const std::string ours = mediabench::scratchFolder() + "/ours.mov";
    const std::string theirs = mediabench::scratchFolder() + "/ffmpeg.mov";
    const std::string command = "taskset -c 0,1 ffmpeg -y -v error -i " + in.movie + " -i " + in.overlayPNG
        + " -filter_complex \"[0:v][1:v]overlay=0:0\" -c:v libx264 -preset veryfast -crf 20 -c:a copy " + theirs;

    double oursTotal = 0, theirsTotal = 0;
    for (auto _ : state) {
        MovieExportSettings settings;
        settings.outputPath = ours;
        settings.container = ContainerFormat::QuickTime;
        settings.frameDuration = 1.0 / 30;
        settings.encoder.preset = "veryfast";
        settings.encoder.crf = 20;
        if (useCallback) {
            // Stands in for the layer-tree renderer: blend the overlay's patch into the frame.
            settings.compositor = [&](const CGImageRef& frame, double) {
                std::vector<std::uint8_t> pixels(frame->pixels()->begin(), frame->pixels()->end());
                for (int y = 100; y < 220; ++y)
                    std::copy_n(overlay->pixel(80, y), 200 * 4, &pixels[(static_cast<std::size_t>(y) * in.width + 80) * 4]);
                return CGImage::create(frame->width(), frame->height(), std::move(pixels));
            };
        } else {
            settings.overlay = overlay;
        }
        auto start = Clock::now();
        MovieExporter exporter(in.movie, settings);
        const MediaStatus status = exporter.run();
        const double oursTime = seconds(start);
        if (!status) {
            state.SkipWithError(status.error().description().c_str());
            return;
        }
        start = Clock::now();
        if (!mediabench::run(command)) {
            state.SkipWithError("ffmpeg failed");
            return;
        }
        const double theirsTime = seconds(start);
        state.SetIterationTime(oursTime);
        oursTotal += oursTime;
        theirsTotal += theirsTime;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["ours_s"] = oursTotal / n;
    state.counters["ffmpeg_s"] = theirsTotal / n;
    state.counters["ours_over_ffmpeg"] = oursTotal / theirsTotal;
}

void BM_Export1080x1920_StillOverlay_vs_FFmpeg(benchmark::State& state) { exportAgainstFFmpeg(state, false); }
void BM_Export1080x1920_Compositor_vs_FFmpeg(benchmark::State& state) { exportAgainstFFmpeg(state, true); }

BENCHMARK(BM_Export1080x1920_StillOverlay_vs_FFmpeg)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Export1080x1920_Compositor_vs_FFmpeg)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
