#pragma once
// The main of every benchmark program: the main loop made, the chosen benchmarks run, then the
// shared fixtures released (SharedFixture.h) and the program's own clean-up, if any.
#include <functional>

namespace bench {

struct MainOptions {
    // The manual clock, for benchmarks that drive time themselves; off for the real-clock ones.
    bool manualClock = true;
    // Our own log lines off, so that they do not mix with the report.
    bool quiet = false;
};

int runBenchmarks(int argc, char** argv, MainOptions options = {}, const std::function<void()>& afterwards = {});

} // namespace bench
