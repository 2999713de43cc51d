/*
 * Builds ordered colour stops and reads colours between them. The standard gradient goes through
 * the pairing constructor, so its lists come out sorted and equally long, which colorAt relies on
 * when it uses one index for both. The lists are public, so code that changes them directly has to
 * keep that rule.
 */
#include <Tavik/editor/ColorSlider/Gradient.h>

#include <algorithm>
#include <cmath>
#include <utility>

Gradient::Gradient(const std::vector<HSBColor>& colorList, const std::vector<double>& locationList)
{
    std::size_t count = std::min(colorList.size(), locationList.size());
    std::vector<std::pair<double, HSBColor>> stops;
    stops.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        stops.emplace_back(locationList[i], colorList[i]);
    std::stable_sort(stops.begin(), stops.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    colors.reserve(count);
    locations.reserve(count);
    for (const auto& [location, color] : stops) {
        locations.push_back(location);
        colors.push_back(color);
    }
}

Gradient Gradient::standard(double saturation, double whiteInset, double blackInset)
{
    static constexpr double hues[] { 0.01, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 0.99 };
    std::vector<HSBColor> colorList { HSBColor::white };
    std::vector<double> locationList { 0 };
    for (double hue : hues) {
        colorList.push_back({ hue, saturation, 1 });
        // With both insets 0.15 the spectrum is 0.7 long: hue 0.01 lands at 0.157, hue 0.5 at 0.5
        // and hue 0.99 at 0.843.
        locationList.push_back(whiteInset + (1 - whiteInset - blackInset) * hue);
    }
    colorList.push_back(HSBColor::black);
    locationList.push_back(1);
    return Gradient(colorList, locationList);
}

HSBColor Gradient::colorAt(double x) const
{
    if (colors.empty())
        return {};
    if (locations.empty() || x <= locations.front())
        return colors.front();
    auto upperIt = std::find_if(locations.begin() + 1, locations.end(), [x](double location) { return location >= x; });
    if (upperIt == locations.end())
        return colors.back();
    std::size_t upper = std::size_t(upperIt - locations.begin());
    std::size_t lower = upper - 1;
    // locations[lower] < x <= locations[upper], so the span is never empty.
    double t = (x - locations[lower]) / (locations[upper] - locations[lower]);
    const HSBColor& low = colors[lower];
    const HSBColor& high = colors[upper];
    // In the standard gradient with saturation 1 and insets 0.15, x = 0.88225 is a quarter into
    // the black band: t turns from 0.25 to 0.75, giving hue 0.7425 and brightness 0.75. White's
    // saturation of 0 keeps the white band out of this, so its saturation still grows from 0.
    if (high.hue < low.hue && low.saturation != 0)
        t = 1 - t;
    auto blend = [t](double a, double b) { return std::min(a, b) + std::abs(a - b) * t; };
    return { blend(low.hue, high.hue), blend(low.saturation, high.saturation), blend(low.brightness, high.brightness) };
}
