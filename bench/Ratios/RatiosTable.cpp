// The performance table: each of our figures against its peer measured in the same run, read from
// the benchmark programs (bench/README.md says how each peer is run). Prints the table and writes
// it to ratios.json in the bench build folder; a row whose benchmark is missing or failed is
// shown as missing. The exit status is 1 only when a benchmark program crashed.
//
//   RatiosTable [ROW...]   only the named rows
//
// The programs run on one core: the one this process runs on, or TAVIK_BENCH_CPU; a benchmark
// that measures on two cores pins itself. Each program's console output goes to ratios/NAME.log.
#include "BenchmarkProgram.h"
#include "RatioTable.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sched.h>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace ratios;

namespace {

// The bench build folder: this program lives in its bench/Ratios.
fs::path benchBuildFolder()
{
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path().parent_path();
}

void pinToOneCore()
{
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) == 1)
        return; // already pinned (taskset)
    int cpu = sched_getcpu();
    if (const char* chosen = std::getenv("TAVIK_BENCH_CPU"))
        cpu = std::atoi(chosen);
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu < 0 ? 0 : cpu, &one);
    if (sched_setaffinity(0, sizeof one, &one) != 0)
        std::perror("cannot pin to one core");
}

// The machine's load average over 1, 5 and 15 minutes: the figures' noise depends on it.
std::string loadAverage()
{
    std::ifstream file("/proc/loadavg");
    double one = 0, five = 0, fifteen = 0;
    file >> one >> five >> fifteen;
    char text[64];
    std::snprintf(text, sizeof text, "%.2f, %.2f, %.2f", one, five, fifteen);
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    std::string unknown;
    const std::vector<RatioRow> rows = selectRows({ argv + 1, argv + argc }, unknown);
    if (!unknown.empty()) {
        std::fprintf(stderr, "no row named %s; the rows are:\n", unknown.c_str());
        for (const RatioRow& row : ratioRows())
            std::fprintf(stderr, "  %s\n", row.name.c_str());
        return 2;
    }
    pinToOneCore();

    const fs::path build = benchBuildFolder();
    const fs::path work = build / "ratios";
    fs::create_directories(work);
    // One run per program, for all of its rows' benchmarks.
    std::map<std::string, std::set<std::string>> benchmarksOf;
    for (const RatioRow& row : rows)
        benchmarksOf[row.program].insert(row.benchmark);
    std::map<std::string, ProgramRun> runs;
    for (const auto& [program, benchmarks] : benchmarksOf) {
        const std::string stem = fs::path(program).filename().string();
        std::printf("ratios: running %s\n", program.c_str());
        std::fflush(stdout);
        runs[program] = runBenchmarkProgram(build / "bench" / program, benchmarks, work / (stem + ".json"), work / (stem + ".log"));
    }

    std::vector<MeasuredRow> measured;
    for (const RatioRow& row : rows)
        measured.push_back(measure(row, runs[row.program]));
    std::printf("\n%s(CPU %d; load average at the end: %s)\n", tableText(measured).c_str(), sched_getcpu(), loadAverage().c_str());
    const fs::path json = build / "ratios.json";
    std::ofstream(json) << tableJson(measured);
    std::printf("\nwritten to %s\n", fs::relative(json).c_str());

    std::vector<ProgramRun> all;
    for (const auto& [program, run] : runs)
        all.push_back(run);
    return anyCrashed(all) ? 1 : 0;
}
