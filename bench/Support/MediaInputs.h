#pragma once
// Shared by the movie benchmarks: a scratch folder, the two-core pinning both contenders run
// under, and the test clip (made once per run with the synthetic camera and microphone).
#include <benchmark/benchmark.h>

#include <string>

namespace mediabench {

// The process's scratch folder for this run (created on first use, removed at exit).
const std::string& scratchFolder();

// Pins the calling thread - and every thread it starts afterwards - to CPUs 0 and 1, as
// `taskset -c 0,1` does for a command. False when the machine has fewer than two CPUs.
bool pinToTwoCores();

// A 10-second 1080 x 1920 clip at 30 fps with a 440 Hz mono tone, and a full-frame transparent
// overlay with a small opaque patch (as RGBA pixels and as PNG for ffmpeg). Empty paths on failure.
struct ExportInputs {
    std::string movie;
    std::string overlayPNG;
    std::string overlayRGBA;
    int width = 1080;
    int height = 1920;
};
const ExportInputs& exportInputs();

// The export inputs with the calling thread pinned to CPUs 0 and 1, where both contenders of an
// export benchmark run; null, with the benchmark's error set, when either cannot be had.
const ExportInputs* exportInputsOnTwoCores(benchmark::State& state);

// Runs a shell command; true when it exited with status 0.
bool run(const std::string& command);

} // namespace mediabench
