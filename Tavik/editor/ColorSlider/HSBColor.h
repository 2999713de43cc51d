#pragma once
// HSBColor: the colour slider's colour value, three components 0...1 (hue 0 and 1 are both
// red). Equal when all three components are equal.
//
// The two constants are the ends of the standard gradient. White's hue is 1 and black's
// saturation is 1, not 0: the gradient interpolates every component, so these values decide
// how the hue sweeps through the white and the black bands.
#include <UIKit/UIColor.h>

struct HSBColor {
    double hue = 0;
    double saturation = 0;
    double brightness = 0;

    static const HSBColor white;
    static const HSBColor black;

    // The platform colour with alpha 1.
    UIColor toUIColor() const;
    // The colour's hue, saturation and brightness; a colour the platform cannot express that
    // way is taken as hue 0, saturation 1, brightness 1.
    static HSBColor fromUIColor(const UIColor& color);

    friend bool operator==(const HSBColor&, const HSBColor&) = default;
};

inline constexpr HSBColor HSBColor::white { 1, 0, 1 };
inline constexpr HSBColor HSBColor::black { 0, 1, 0 };
