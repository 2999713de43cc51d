#pragma once
// The rows of the performance table: which benchmark of which program feeds each, the counters
// that hold ours and its peer, and the largest ratio (ours / peer) we accept.
#include <string>
#include <vector>

namespace ratios {

struct RatioRow {
    std::string name;
    std::string program;   // the benchmark program, from the build's bench folder ("Tavik/TavikEditorBench")
    std::string benchmark; // its benchmark's name, without arguments
    double target = 0;
    std::string unit;
    std::string oursCounter = "ours";
    std::string peerCounter = "peer";
};

const std::vector<RatioRow>& ratioRows();

// The rows named, in the table's order; all of them when no name is given. A name that is no
// row's is put in `unknown` (and nothing is returned).
std::vector<RatioRow> selectRows(const std::vector<std::string>& names, std::string& unknown);

} // namespace ratios
