/*
 * Converts font weights to the device's numbers and to CSS numbers, and back, through one table,
 * and supplies the system family when a description names none.
 */
#include "FontDescription.h"

#include <cmath>
#include <iterator>

namespace {

struct WeightEntry {
    FontWeight weight;
    double value;
    int number;
};
constexpr WeightEntry weights[] = {
    { FontWeight::ultraLight, -0.8, 100 },
    { FontWeight::thin, -0.6, 200 },
    { FontWeight::light, -0.4, 300 },
    { FontWeight::regular, 0.0, 400 },
    { FontWeight::medium, 0.23, 500 },
    { FontWeight::semibold, 0.3, 600 },
    { FontWeight::bold, 0.4, 700 },
    { FontWeight::heavy, 0.56, 800 },
    { FontWeight::black, 0.62, 900 },
};

const WeightEntry& entry(FontWeight weight)
{
    for (const auto& e : weights) {
        if (e.weight == weight)
            return e;
    }
    // A weight outside the enum, such as one from a bad cast, is treated as entry 3, regular, so
    // reordering the table changes this fallback.
    return weights[3];
}

} // namespace

double fontWeightValue(FontWeight weight) { return entry(weight).value; }
int fontWeightNumber(FontWeight weight) { return entry(weight).number; }

FontWeight fontWeightFromValue(double value)
{
    // With NaN or an infinity no distance compares as smaller, and the loop would stay at
    // ultraLight.
    if (!std::isfinite(value))
        return FontWeight::regular;
    const WeightEntry* best = &weights[0];
    for (const auto& e : weights) {
        // 0.1 lies 0.1 from regular and 0.13 from medium, so it gives regular.
        if (std::fabs(e.value - value) < std::fabs(best->value - value))
            best = &e;
    }
    return best->weight;
}

const std::string& FontDescription::familyName() const
{
    static const std::string system = systemFontFamily;
    return family.empty() ? system : family;
}
