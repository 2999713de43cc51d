/*
 * Turns the outcome of a program's run into measured rows and prints them as text or JSON. measure
 * either fills in both figures or says in missing why it could not, and the two writers choose
 * their form by present(). An infinite ratio is possible in a present row, so the JSON writer has
 * to allow for it.
 */
#include "RatioTable.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace ratios {

double MeasuredRow::ratio() const
{
    // A peer of 0 is a valid figure, for example for dropped frames: 3 against 0 gives infinity,
    // which misses any finite target, while 0 against 0 meets a target of 0.
    if (peer != 0)
        return ours / peer;
    return ours == 0 ? 0 : std::numeric_limits<double>::infinity();
}

// Checks run from the program down to the single counters, and the first that fails sets the
// reason. The figures then stay 0 and must not be read without asking present().
MeasuredRow measure(const RatioRow& row, const ProgramRun& run)
{
    MeasuredRow measured;
    measured.row = row;
    switch (run.outcome) {
    case ProgramRun::Outcome::notBuilt:
        measured.missing = "not built: " + row.program;
        return measured;
    case ProgramRun::Outcome::crashed:
        measured.missing = "crashed (" + run.detail + ")";
        return measured;
    case ProgramRun::Outcome::finished:
        break;
    }
    // The report is parsed anew for each row, also when several rows share one run.
    auto results = parseBenchmarkReport(run.report);
    if (!results) {
        measured.missing = "no report from " + row.program;
        return measured;
    }
    const BenchmarkResult* result = findBenchmark(*results, row.benchmark);
    if (!result) {
        measured.missing = "no benchmark " + row.benchmark;
        return measured;
    }
    // Tested before the counters, so that a failed benchmark shows its own message rather than a
    // missing counter.
    if (result->error) {
        measured.missing = "failed: " + *result->error;
        return measured;
    }
    auto ours = result->numbers.find(row.oursCounter);
    auto peer = result->numbers.find(row.peerCounter);
    if (ours == result->numbers.end() || peer == result->numbers.end()) {
        // When both counters are absent, ours is the one named.
        measured.missing = "no " + (ours == result->numbers.end() ? row.oursCounter : row.peerCounter) + " counter";
        return measured;
    }
    // Zero passes on either side and is left to ratio(); NaN, infinities and negative figures do
    // not.
    if (!std::isfinite(ours->second) || !std::isfinite(peer->second) || peer->second < 0 || ours->second < 0) {
        measured.missing = "not a measurement (" + std::to_string(ours->second) + " / " + std::to_string(peer->second) + ")";
        return measured;
    }
    measured.ours = ours->second;
    measured.peer = peer->second;
    return measured;
}

bool anyCrashed(const std::vector<ProgramRun>& runs)
{
    for (const ProgramRun& run : runs)
        if (run.outcome == ProgramRun::Outcome::crashed)
            return true;
    return false;
}

namespace {

std::string format(const char* pattern, auto... values)
{
    // A line is cut at 511 characters. Strings must be passed as c_str(), since the values go
    // through C variable arguments.
    char line[512];
    std::snprintf(line, sizeof line, pattern, values...);
    return line;
}

std::string jsonString(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\', out += c;
        else if (static_cast<unsigned char>(c) < 0x20)
            out += format("\\u%04x", c);
        else
            out += c;
    }
    return out + "\"";
}

std::string jsonNumber(double value)
{
    // JSON has no word for infinity or NaN. A ratio over a peer of 0 can thus be null while ours
    // and peer are given.
    return std::isfinite(value) ? format("%.6g", value) : std::string("null");
}

} // namespace

std::string tableText(const std::vector<MeasuredRow>& rows)
{
    std::string text = format("%-30s %12s %12s %8s %8s  %-6s  %s\n", "ratio", "ours", "peer", "ratio", "target", "unit", "");
    for (const MeasuredRow& r : rows) {
        // The column widths here must match those of the heading and of the measured rows.
        if (!r.present()) {
            text += format("%-30s %12s %12s %8s %8.2f  %-6s  missing: %s\n", r.row.name.c_str(), "-", "-", "-", r.row.target,
                r.row.unit.c_str(), r.missing.c_str());
            continue;
        }
        text += format("%-30s %12.4g %12.4g %8.3g %8.2f  %-6s  %s\n", r.row.name.c_str(), r.ours, r.peer, r.ratio(), r.row.target,
            r.row.unit.c_str(), r.withinTarget() ? "ok" : "target missed");
    }
    return text;
}

std::string tableJson(const std::vector<MeasuredRow>& rows)
{
    std::string json = "[\n";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const MeasuredRow& r = rows[i];
        json += "  {\"name\": " + jsonString(r.row.name);
        if (r.present())
            json += ", \"ours\": " + jsonNumber(r.ours) + ", \"peer\": " + jsonNumber(r.peer) + ", \"ratio\": " + jsonNumber(r.ratio());
        else
            json += ", \"ours\": null, \"peer\": null, \"ratio\": null";
        json += ", \"target\": " + jsonNumber(r.row.target) + ", \"unit\": " + jsonString(r.row.unit);
        if (!r.present())
            json += ", \"missing\": " + jsonString(r.missing);
        // No comma follows the last object, as JSON demands; with no rows the result is an empty
        // list.
        json += i + 1 < rows.size() ? "},\n" : "}\n";
    }
    return json + "]\n";
}

} // namespace ratios
