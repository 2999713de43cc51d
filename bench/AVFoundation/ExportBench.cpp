// Export of a 10-second 1080 x 1920 clip at 30 fps with a full-frame transparent overlay, ours
// against the ffmpeg command line laying the same overlay at the same codec settings, and against
// ffmpeg re-encoding the clip with x264 alone; all pinned to the same two cores, in one run. Each
// iteration times all three; counters `ours`, `peer` (ffmpeg with the overlay) and `peer_x264`
// are medians in seconds, with the CPU seconds each spent beside them.
#include <Support/MediaInputs.h>
#include <Support/OursAndPeer.h>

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
    const std::string alone = mediabench::scratchFolder() + "/ffmpeg-x264.mov";
    const std::string codec = " -c:v libx264 -preset veryfast -crf 20 -c:a copy ";
    const std::string command = mediabench::onBenchCores("ffmpeg -y -v error -i " + in.movie + " -i " + in.overlayPNG
        + " -filter_complex \"[0:v][1:v]overlay=0:0\"" + codec + theirs);
    const std::string x264Command = mediabench::onBenchCores("ffmpeg -y -v error -i " + in.movie + codec + alone);

    bench::OursAndPeer rounds;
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
        double cpu = mediabench::processCPUSeconds();
        auto start = Clock::now();
        MovieExporter exporter(in.movie, settings);
        const MediaStatus status = exporter.run();
        const double oursTime = seconds(start);
        rounds.add("ours_cpu_s", mediabench::processCPUSeconds() - cpu);
        if (!status) {
            state.SkipWithError(status.error().description().c_str());
            return;
        }
        // Each peer's time and the CPU its process used.
        auto peer = [&](const std::string& run, const std::string& cpuCounter) {
            const double before = mediabench::childrenCPUSeconds();
            const auto began = Clock::now();
            if (!mediabench::run(run))
                return -1.0;
            const double took = seconds(began);
            rounds.add(cpuCounter, mediabench::childrenCPUSeconds() - before);
            return took;
        };
        const double overlayTime = peer(command, "peer_cpu_s");
        const double x264Time = peer(x264Command, "peer_x264_cpu_s");
        if (overlayTime < 0 || x264Time < 0) {
            state.SkipWithError("ffmpeg failed");
            return;
        }
        state.SetIterationTime(oursTime);
        rounds.ours(oursTime);
        rounds.peer(overlayTime);
        rounds.add("peer_x264", x264Time);
    }
    rounds.report(state);
}

void BM_Export1080x1920_StillOverlay_vs_FFmpeg(benchmark::State& state) { exportAgainstFFmpeg(state, false); }
void BM_Export1080x1920_Compositor_vs_FFmpeg(benchmark::State& state) { exportAgainstFFmpeg(state, true); }

BENCHMARK(BM_Export1080x1920_StillOverlay_vs_FFmpeg)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Export1080x1920_Compositor_vs_FFmpeg)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
