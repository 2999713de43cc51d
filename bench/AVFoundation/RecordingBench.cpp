// Recording at 1920 x 1080, 30 fps, on two cores: the encoder must take a frame in under 33 ms
// (frames_per_s above 30) to keep up with the camera. Camera frames are made beforehand, so
// only the writer is timed. Plus the synthetic camera's own cost per frame.
#include <Support/MediaInputs.h>

#include <AVFoundation/media/MovieWriter.h>
#include <AVFoundation/media/SyntheticCamera.h>
#include <AVFoundation/media/SyntheticMicrophone.h>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

void BM_Record1920x1080At30fps(benchmark::State& state)
{
    // The figures only mean something on two cores, so a failed pin skips the benchmark instead of
    // reporting a time from more.
    if (!mediabench::pinToTwoCores()) {
        state.SkipWithError("cannot pin to CPUs 0 and 1");
        return;
    }
    auto camera = SyntheticCamera::make(1920, 1080, "BACK");
    // One second of pictures, used round and round: frame 31 shows picture 1 again but is written
    // with its own time, 31 / 30 s.
    std::vector<CGImageRef> frames;
    for (int i = 0; i < 30; ++i)
        frames.push_back(camera->frameAt(i / 30.0));
    SyntheticMicrophone microphone;
    const int frameCount = 300; // 10 s
    double total = 0;
    for (auto _ : state) {
        MovieWriterSettings settings;
        settings.width = 1920;
        settings.height = 1080;
        settings.frameRate = 30;
        // One encoder thread for each of the two pinned cores.
        settings.encoder.threads = 2;
        // The span runs from before the file is opened until after it is finished, so work the
        // writer leaves to the end still counts.
        const auto start = std::chrono::steady_clock::now();
        auto writer = MovieWriter::open(mediabench::scratchFolder() + "/recording.mov", settings);
        if (!writer) {
            state.SkipWithError(writer.error().description().c_str());
            return;
        }
        for (int i = 0; i < frameCount; ++i) {
            const double t = i / 30.0;
            // Each picture gets the 1/30 s of sound that starts at the same t. The samples are
            // made inside the timed span.
            auto samples = microphone.samples(t, 1 / 30.0);
            // The sound is appended only once the picture was taken; either failure ends the
            // benchmark before any counter is set.
            if (!writer.value()->appendVideoFrame(*frames[static_cast<std::size_t>(i % 30)], t)
                || !writer.value()->appendAudio(samples.data(), samples.size(), t)) {
                state.SkipWithError("write failed");
                return;
            }
        }
        if (!writer.value()->finish()) {
            state.SkipWithError("finish failed");
            return;
        }
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(elapsed);
        total += elapsed;
    }
    // Averaged over all iterations: 12 s in total for 2 x 300 frames would give 20 ms per frame
    // and 50 frames per second.
    state.counters["ms_per_frame"] = 1000.0 * total / (static_cast<double>(state.iterations()) * frameCount);
    state.counters["frames_per_s"] = static_cast<double>(state.iterations()) * frameCount / total;
}
BENCHMARK(BM_Record1920x1080At30fps)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

void BM_SyntheticCameraFrame(benchmark::State& state)
{
    auto camera = SyntheticCamera::make(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), "BACK");
    double t = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(camera->frameAt(t));
        // Time moves on by one frame a pass, so the camera draws a new moment each time instead of
        // repeating one.
        t += 1 / 30.0;
    }
}
BENCHMARK(BM_SyntheticCameraFrame)->Args({ 1920, 1080 })->Args({ 3840, 2160 })->Unit(benchmark::kMillisecond);

} // namespace
