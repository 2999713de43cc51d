#pragma once
// What one benchmark program reported in Google Benchmark's JSON form: per benchmark, whether it
// failed (and why) and its numeric fields, the user counters among them.
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ratios {

struct BenchmarkResult {
    std::string name; // as reported, with its arguments ("Name/60/manual_time")
    std::string aggregate; // "median", "mean", ... for a summary of repetitions; empty for a run
    std::optional<std::string> error;
    std::map<std::string, double> numbers;
};

// The benchmarks of a JSON report, in its order; nullopt when the text is not such a report.
std::optional<std::vector<BenchmarkResult>> parseBenchmarkReport(const std::string& json);

// The result of the benchmark called `name` (the part before any "/"): the median of repeated
// runs when there is one, else its only run. Null when the report does not hold it.
const BenchmarkResult* findBenchmark(const std::vector<BenchmarkResult>& results, const std::string& name);

} // namespace ratios
