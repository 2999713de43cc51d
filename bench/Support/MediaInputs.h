#pragma once
// Shared by the movie benchmarks: a scratch folder, the two-core pinning both contenders run
// under, and the test clip (made once per run with the synthetic camera and microphone).
#include <benchmark/benchmark.h>

#include <string>

namespace mediabench {

// The process's scratch folder for this run (created on first use, removed at exit).
const std::string& scratchFolder();

// The two CPUs the movie benchmarks run on: TAVIK_BENCH_CPUS ("A,B") when set, else 0 and 1.
// As taskset's list ("0,1").
std::string benchCores();

// Pins the calling thread - and every thread it starts afterwards - to benchCores(), as
// `taskset -c A,B` does for a command. False when those CPUs cannot be used.
bool pinToTwoCores();

// `command` prefixed to run on benchCores().
std::string onBenchCores(const std::string& command);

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

// The export inputs with the calling thread pinned to benchCores(), where both contenders of an
// export benchmark run; null, with the benchmark's error set, when either cannot be had.
const ExportInputs* exportInputsOnTwoCores(benchmark::State& state);

// Runs a shell command; true when it exited with status 0.
bool run(const std::string& command);

// CPU seconds (user + system) used so far by this process's threads, and by its finished child
// processes (the peers run through run()). Far steadier than wall time on a busy machine.
double processCPUSeconds();
double childrenCPUSeconds();

} // namespace mediabench
