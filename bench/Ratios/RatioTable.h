#pragma once
// A row of the table as measured: its figures from the program's report, or why it has none.
#include "BenchmarkResults.h"
#include "RatioRows.h"

#include <optional>
#include <string>
#include <vector>

namespace ratios {

// How a benchmark program's run ended.
struct ProgramRun {
    enum class Outcome { finished, notBuilt, crashed };
    Outcome outcome = Outcome::finished;
    std::string detail; // for crashed: how ("killed by signal 11", "exit status 1")
    std::string report; // for finished: its JSON report
};

struct MeasuredRow {
    RatioRow row;
    double ours = 0, peer = 0;
    std::string missing; // empty when both figures are there

    bool present() const { return missing.empty(); }
    // ours / peer; for a peer of 0, 0 when ours is 0 too (nothing dropped of nothing), else infinite.
    double ratio() const;
    bool withinTarget() const { return present() && ratio() <= row.target; }
};

MeasuredRow measure(const RatioRow& row, const ProgramRun& run);

// True when any row's program crashed: the command fails then, and only then.
bool anyCrashed(const std::vector<ProgramRun>& runs);

std::string tableText(const std::vector<MeasuredRow>& rows);
// A list of objects with name, ours, peer, ratio, target and unit (null figures for a missing
// row, which also carries "missing": why).
std::string tableJson(const std::vector<MeasuredRow>& rows);

} // namespace ratios
