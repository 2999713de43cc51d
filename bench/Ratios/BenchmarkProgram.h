#pragma once
// Runs one benchmark program for some of its benchmarks and tells how it ended.
#include "RatioTable.h"

#include <filesystem>
#include <set>
#include <string>

namespace ratios {

// Runs `program` with a filter for exactly the `benchmarks` named (any arguments), its JSON report
// written to `report` and read back, its console output to `log`. A program that is not there is
// notBuilt; one killed by a signal or exiting with a status other than 0 crashed.
ProgramRun runBenchmarkProgram(const std::filesystem::path& program, const std::set<std::string>& benchmarks,
    const std::filesystem::path& report, const std::filesystem::path& log);

} // namespace ratios
