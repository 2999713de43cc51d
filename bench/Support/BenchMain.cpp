/*
 * Sets the clock and logging first, then makes the main loop, runs the benchmarks and cleans up.
 */
#include "BenchMain.h"
#include "SharedFixture.h"

#include <Dispatch/Clock.h>
#include <Dispatch/MainLoop.h>
#include <Foundation/Log.h>

#include <benchmark/benchmark.h>

namespace bench {

int runBenchmarks(int argc, char** argv, MainOptions options, const std::function<void()>& afterwards)
{
    if (options.manualClock)
        Clock::setManual(true);
    if (options.quiet)
        Log::setStandardOutputEnabled(false);
    (void)MainLoop::shared();
    benchmark::Initialize(&argc, argv);
    // An unknown argument returns 1 before anything is measured; releaseFixtures and afterwards
    // are not called then.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    releaseFixtures();
    if (afterwards)
        afterwards();
    return 0;
}

} // namespace bench
