#pragma once
// UIColor as a value: either one fixed colour, or a dynamic colour with a light and a dark
// appearance that resolves by the user-interface style (iOS 13's semantic colours).
//
// Components are sRGB, red, green, blue and alpha 0..1, not premultiplied; values outside
// 0..1 are kept (extended range) and clamped when drawn.
//
// Resolution: resolvedColor(style) picks the appearance; unspecified resolves as light.
// CGColor() resolves with the current style of the calling thread (the style of the trait
// collection UIKit is drawing or laying out for, set by UITraitCollection through
// setCurrentInterfaceStyle), light by default.
//
// Hue, saturation and brightness follow the device: hue 0..1 around the colour wheel (0 and 1
// are both red), a grey has hue 0 and saturation 0.
#include <CoreGraphics/CGColor.h>

#include <optional>
#include <string>
#include <string_view>

enum class UIUserInterfaceStyle {
    unspecified = 0,
    light = 1,
    dark = 2,
};

class UIColor {
public:
    // Black, as a value-initialised colour (the device has no "empty" colour).
    UIColor() = default;
    UIColor(const ::CGColor& color)
        : m_light(color)
        , m_dark(color)
    {
    }

    static UIColor colorWithRed(double red, double green, double blue, double alpha);
    static UIColor colorWithWhite(double white, double alpha);
    // Hue wraps around (1 is red again); saturation and brightness are clamped to 0..1.
    static UIColor colorWithHue(double hue, double saturation, double brightness, double alpha);
    static UIColor colorWithCGColor(const ::CGColor& color) { return UIColor(color); }
    static UIColor dynamic(const UIColor& light, const UIColor& dark);
    // Six hexadecimal digits "RRGGBB" (either case), nothing else: no "#", no alpha, no
    // shorthand. Absent for anything else.
    static std::optional<UIColor> fromHexString(std::string_view hex);

    bool isDynamic() const { return !(m_light == m_dark); }
    UIColor resolvedColor(UIUserInterfaceStyle style) const;
    ::CGColor resolvedCGColor(UIUserInterfaceStyle style) const;
    ::CGColor CGColor() const;

    // Both return false only for colours outside RGB, which this platform does not have; the
    // out-parameters may be null. They read the colour resolved with the current style.
    bool getRed(double* red, double* green, double* blue, double* alpha) const;
    bool getHue(double* hue, double* saturation, double* brightness, double* alpha) const;
    bool getWhite(double* white, double* alpha) const;

    // Keeps the colour's dynamic nature: both appearances get the alpha.
    UIColor colorWithAlphaComponent(double alpha) const;
    double alpha() const;
    // "RRGGBB" of the light appearance, components rounded to the nearest of 0..255.
    std::string hexString() const;

    static UIUserInterfaceStyle currentInterfaceStyle();
    static void setCurrentInterfaceStyle(UIUserInterfaceStyle style);

    friend bool operator==(const UIColor& a, const UIColor& b) { return a.m_light == b.m_light && a.m_dark == b.m_dark; }

    // Fixed colours.
    static UIColor blackColor();
    static UIColor darkGrayColor();
    static UIColor lightGrayColor();
    static UIColor whiteColor();
    static UIColor grayColor();
    static UIColor redColor();
    static UIColor greenColor();
    static UIColor blueColor();
    static UIColor cyanColor();
    static UIColor yellowColor();
    static UIColor magentaColor();
    static UIColor orangeColor();
    static UIColor purpleColor();
    static UIColor brownColor();
    static UIColor clearColor();

    // Dynamic system colours (light / dark as on iOS 13 and later).
    static UIColor systemBlueColor();
    static UIColor systemRedColor();
    static UIColor systemGreenColor();
    static UIColor systemOrangeColor();
    static UIColor systemYellowColor();
    static UIColor systemPinkColor();
    static UIColor systemPurpleColor();
    static UIColor systemTealColor();
    static UIColor systemIndigoColor();
    static UIColor systemGrayColor();
    static UIColor systemGray2Color();
    static UIColor systemGray3Color();
    static UIColor systemGray4Color();
    static UIColor systemGray5Color();
    static UIColor systemGray6Color();
    static UIColor labelColor();
    static UIColor secondaryLabelColor();
    static UIColor tertiaryLabelColor();
    static UIColor quaternaryLabelColor();
    static UIColor systemBackgroundColor();
    static UIColor secondarySystemBackgroundColor();
    static UIColor tertiarySystemBackgroundColor();
    static UIColor systemGroupedBackgroundColor();
    static UIColor secondarySystemGroupedBackgroundColor();
    static UIColor separatorColor();

private:
    ::CGColor m_light { 0, 0, 0, 1 };
    ::CGColor m_dark { 0, 0, 0, 1 };
};
