/*
 * Checks one timing statement about a movie. checkMovie validates the words first, then resolves
 * the file, reads its timeline and looks up the key in a table of functions that each draw one
 * number from that timeline. An empty result means the statement holds; otherwise the text says
 * why it does not. expectationFile is shared with the picture expectations.
 */
#include "MovieExpectations.h"

#include <AVFoundation/media/MovieTimeline.h>
#include <common/CommandTable.h>

#include <cmath>
#include <functional>
#include <map>

namespace {

using Key = std::function<std::optional<double>(const MovieTimeline&)>;

// The distance has no sign, so it does not tell which track comes first. It needs both times: a
// movie without sound has no gap rather than a gap of 0.
std::optional<double> gap(std::optional<double> a, std::optional<double> b)
{
    if (!a || !b)
        return std::nullopt;
    return std::abs(*a - *b);
}

// Each function returns nothing when its track is absent, which checkMovie reports as a failure. A
// new key needs only an entry here; "frames" always gives a number, 0 for a movie without video.
const std::map<std::string, Key>& keys()
{
    static const std::map<std::string, Key> table {
        { "frames", [](const MovieTimeline& t) -> std::optional<double> { return static_cast<double>(t.videoFrameTimes.size()); } },
        { "video-start", [](const MovieTimeline& t) { return t.videoStart(); } },
        { "video-end", [](const MovieTimeline& t) { return t.videoEnd(); } },
        { "audio-start", [](const MovieTimeline& t) { return t.audioStart; } },
        { "audio-end", [](const MovieTimeline& t) { return t.audioEnd; } },
        { "start-gap", [](const MovieTimeline& t) { return gap(t.videoStart(), t.audioStart); } },
        { "end-gap", [](const MovieTimeline& t) { return gap(t.videoEnd(), t.audioEnd); } },
        { "longest-gap", [](const MovieTimeline& t) -> std::optional<double> {
             if (!t.hasVideo())
                 return std::nullopt;
             return t.longestVideoGap();
         } },
        { "rotation", [](const MovieTimeline& t) -> std::optional<double> {
             if (!t.hasVideo())
                 return std::nullopt;
             return t.rotationDegrees();
         } },
        { "mirrored", [](const MovieTimeline& t) -> std::optional<double> {
             if (!t.hasVideo())
                 return std::nullopt;
             return t.mirrored() ? 1.0 : 0.0;
         } },
    };
    return table;
}

// Six significant digits keep messages short: 0.033333333 prints as 0.0333333.
std::string number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

} // namespace

std::optional<std::filesystem::path> expectationFile(const std::string& reference, const ExpectationContext& context, std::string& error)
{
    const std::string prefix = "library/";
    if (reference.rfind(prefix, 0) != 0)
        return context.folder / reference;
    auto n = parseScriptNumber(reference.substr(prefix.size()));
    // Rejects library/-1 and library/1.5 before the conversion to an unsigned index, which would
    // otherwise wrap or cut them to a valid-looking item.
    if (!n || *n < 0 || *n != std::floor(*n)) {
        error = "'" + reference + "' names no library item (library/N, N from 0)";
        return std::nullopt;
    }
    const auto index = static_cast<std::size_t>(*n);
    // Indexes start at 0, so with three items library/2 is the last and library/3 fails.
    if (index >= context.libraryFiles.size()) {
        error = reference + ": the library holds " + std::to_string(context.libraryFiles.size()) + " items";
        return std::nullopt;
    }
    return context.libraryFiles[index];
}

std::optional<std::string> checkMovie(const std::vector<std::string>& w, const ExpectationContext& context)
{
    const char* usage = "usage: movie MOVIE KEY ==|!=|<|<=|>|>= NUMBER [within TOLERANCE]";
    // Counts include the leading word "movie": five words without a tolerance, seven with one.
    if (w.size() != 5 && !(w.size() == 7 && w[5] == "within"))
        return usage;
    auto key = keys().find(w[2]);
    if (key == keys().end())
        return "unknown movie key '" + w[2] + "'";
    const std::string& op = w[3];
    if (op != "==" && op != "!=" && op != "<" && op != "<=" && op != ">" && op != ">=")
        return "unknown comparison '" + op + "'";
    auto wanted = parseScriptNumber(w[4]);
    if (!wanted)
        return "'" + w[4] + "' is not a number";
    double tolerance = 1e-6;
    if (w.size() == 7) {
        auto within = parseScriptNumber(w[6]);
        if (!within || *within < 0)
            return "'" + w[6] + "' is not a tolerance";
        // The tolerance never drops below 1e-6, so "within 0" still absorbs rounding in computed
        // times.
        tolerance = std::max(tolerance, *within);
    }
    std::string error;
    auto path = expectationFile(w[1], context, error);
    if (!path)
        return error;
    auto timeline = readMovieTimeline(path->string());
    if (!timeline)
        return w[1] + ": " + timeline.error().description();
    auto have = key->second(timeline.value());
    if (!have)
        return w[1] + ": no track gives " + w[2];
    const double a = *have, b = *wanted;
    const bool equal = std::abs(a - b) <= tolerance;
    // The tolerance widens ==, <= and >=, and narrows !=, but leaves < and > strict. A value of
    // 0.03 meets "<= 0.02 within 0.02", because 0.03 is at most 0.04, yet fails "< 0.02 within
    // 0.02".
    const bool holds = op == "==" ? equal : op == "!=" ? !equal : op == "<" ? a < b : op == "<=" ? a <= b + tolerance
        : op == ">" ? a > b : a >= b - tolerance;
    if (holds)
        return std::nullopt;
    return w[1] + ": " + w[2] + " is " + number(a) + ", expected " + op + " " + w[4] + (w.size() == 7 ? " within " + w[6] : "");
}
