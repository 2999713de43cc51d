/*
 * Checks one statement about what a photo or movie shows. checkPicture resolves the file, then
 * either decodes a frame for a pixel or probes the file for its size, duration or streams. Numeric
 * properties all go through compare as lists of numbers, so a colour, a size and a single duration
 * share the same parsing and tolerance rules. An empty result means the statement holds.
 */
#include "PictureExpectations.h"

#include "MediaProbe.h"
#include "MovieExpectations.h"

#include <common/CommandTable.h>

#include <cmath>

namespace {

const char* const usage = "usage: picture FILE size|pixel X Y|at SECONDS pixel X Y|duration ==|!= VALUE [within T], "
                          "or picture FILE streams contains KIND";

// The words from `from` up to "within" as one JSON value, and the number after "within" (0
// without one); nothing when either cannot be read.
std::optional<std::pair<std::vector<double>, double>> valueAndTolerance(const std::vector<std::string>& w, size_t from)
{
    std::string text;
    size_t i = from;
    // The script reader has split the value at its spaces, so "[255," "0," "0]" is joined back
    // into "[255, 0, 0]" before parsing.
    for (; i < w.size() && w[i] != "within"; ++i)
        text += (i > from ? " " : "") + w[i];
    double tolerance = 0;
    if (i < w.size()) {
        // "within" must be followed by exactly one word; a missing number or trailing words make
        // the whole expectation unreadable.
        auto within = i + 2 == w.size() ? parseScriptNumber(w[i + 1]) : std::nullopt;
        if (!within || *within < 0)
            return std::nullopt;
        tolerance = *within;
    }
    auto value = JsonValue::parse(text);
    if (!value)
        return std::nullopt;
    std::vector<double> numbers;
    // A bare number becomes a list of one, so a duration can be written as 3.2 or [3.2]. Arrays
    // may hold numbers only.
    if (auto* n = value->asNumber())
        numbers.push_back(*n);
    else if (auto* array = value->asArray())
        for (const auto& element : *array) {
            if (!element.asNumber())
                return std::nullopt;
            numbers.push_back(*element.asNumber());
        }
    else
        return std::nullopt;
    return std::make_pair(numbers, tolerance);
}

std::string written(const std::vector<double>& values)
{
    return JsonValue(JsonValue::Array(values.begin(), values.end())).write();
}

// `what` holds `actual` against "OP VALUE [within T]" at w[at].
std::optional<std::string> compare(const std::string& what, const std::vector<double>& actual, const std::vector<std::string>& w, size_t at)
{
    if (at >= w.size() || (w[at] != "==" && w[at] != "!="))
        return std::string(usage);
    auto expected = valueAndTolerance(w, at + 1);
    if (!expected)
        return std::string(usage);
    const auto& [wanted, tolerance] = *expected;
    // Lists of different lengths are unequal, which fails == but satisfies !=.
    bool equal = wanted.size() == actual.size();
    // The tolerance applies to each number separately: [250, 4, 0] equals [255, 0, 0] within 5, as
    // the differences are 5, 4 and 0. The extra 1e-9 absorbs floating-point rounding.
    for (size_t i = 0; equal && i < wanted.size(); ++i)
        equal = std::fabs(wanted[i] - actual[i]) <= tolerance + 1e-9;
    if (equal == (w[at] == "=="))
        return std::nullopt;
    return what + " is " + written(actual) + ", expected " + w[at] + " " + written(wanted) + " within " + w.back();
}

} // namespace

std::optional<std::string> checkPicture(const std::vector<std::string>& w, const ExpectationContext& context)
{
    // Four words is the least any form takes, which makes w[1] to w[3] safe to read below; longer
    // forms check their own length.
    if (w.size() < 4)
        return std::string(usage);
    std::string error;
    auto file = expectationFile(w[1], context, error);
    if (!file)
        return error;
    const std::string& property = w[2];

    if (property == "pixel" || property == "at") {
        double seconds = 0;
        // Index of the X word: 3 after "pixel", 5 after "at SECONDS pixel". Y follows it and the
        // comparison starts two words on, so "picture a.mov at 1.5 pixel 10 20 == ..." has its
        // operator at 7.
        size_t at = 3;
        if (property == "at") {
            auto s = w.size() > 4 ? parseScriptNumber(w[3]) : std::nullopt;
            if (!s || w[4] != "pixel")
                return std::string(usage);
            seconds = *s;
            at = 5;
        }
        auto x = w.size() > at + 1 ? parseScriptNumber(w[at]) : std::nullopt;
        auto y = w.size() > at + 1 ? parseScriptNumber(w[at + 1]) : std::nullopt;
        if (!x || !y)
            return std::string(usage);
        auto frame = decodeFrame(*file, seconds, &error);
        if (!frame)
            return w[1] + ": " + error;
        // Fractions are cut off, so an X of 10.9 reads column 10.
        auto rgb = frame->pixel(static_cast<int>(*x), static_cast<int>(*y));
        if (!rgb)
            return w[1] + ": (" + w[at] + ", " + w[at + 1] + ") lies outside its " + std::to_string(frame->width) + " x "
                + std::to_string(frame->height) + " pixels";
        return compare(w[1] + " pixel (" + w[at] + ", " + w[at + 1] + ")", { double((*rgb)[0]), double((*rgb)[1]), double((*rgb)[2]) }, w,
            at + 2);
    }

    // The remaining properties need only the probe, which spares decoding a frame. An unknown
    // property is noticed after it, so an unreadable file is reported first.
    auto media = probeMedia(*file, &error);
    if (!media)
        return w[1] + ": " + error;
    if (property == "size")
        return compare(w[1] + " size", { double(media->width), double(media->height) }, w, 3);
    if (property == "duration")
        return compare(w[1] + " duration", { media->duration }, w, 3);
    if (property == "streams") {
        if (w.size() != 5 || w[3] != "contains")
            return std::string(usage);
        // The kind must match in full, and one matching stream is enough however many there are.
        for (const auto& stream : media->streams)
            if (stream == w[4])
                return std::nullopt;
        return w[1] + " has no " + w[4] + " stream";
    }
    return std::string(usage);
}
