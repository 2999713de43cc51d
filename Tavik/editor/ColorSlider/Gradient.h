#pragma once
// Gradient: colour stops of the colour slider's bar, as two lists of equal length with the
// locations (0...1) ascending.
//
// colorAt(x) blends the two stops around x component by component, each running from the
// smaller to the larger of the two stop values (not from the lower stop's value to the upper
// one's). Between two hue stops of the standard gradient that is the ordinary linear blend; in
// the white and black bands, where white's hue 1 and black's hue 0 meet the spectrum's ends,
// the hue sweeps across its whole range. When the upper stop's hue is smaller than the lower
// one's (and the lower one is not a grey) the blend runs backwards, so the black band's hue
// falls from the spectrum's end towards black's.
#include <Tavik/editor/ColorSlider/HSBColor.h>

#include <vector>

struct Gradient {
    std::vector<HSBColor> colors;
    std::vector<double> locations;

    Gradient() = default;
    // Pairs the lists element by element (the longer list's excess is dropped) and sorts the
    // pairs by location, keeping the given order of equal locations.
    Gradient(const std::vector<HSBColor>& colors, const std::vector<double>& locations);

    // White, eleven hue stops (0.01, 0.1 ... 0.9, 0.99) at the given saturation and full
    // brightness, black. White fills [0, whiteInset], black [1 - blackInset, 1]; the spectrum
    // runs in between, hue h at whiteInset + (1 - whiteInset - blackInset) × h.
    static Gradient standard(double saturation, double whiteInset, double blackInset);

    // The colour at position x (see above). At or before the first location: the first colour;
    // beyond the last: the last colour; an empty gradient gives black.
    HSBColor colorAt(double x) const;
};
