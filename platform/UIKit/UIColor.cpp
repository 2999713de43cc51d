/*
 * Builds colours as pairs of values, one for each appearance, and reads components back through
 * the style in force on the calling thread. A fixed colour stores the same value in both halves,
 * while dynamic() joins two different ones. The component readers go through CGColor(), which
 * picks a half by currentStyle, so the style has to be set before they are called. hexString()
 * stands apart: it reads the light half whatever the style.
 */
#include <UIKit/UIColor.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Each thread has its own copy that starts as light, so setting the style on one thread leaves
// colours read on another unchanged.
thread_local UIUserInterfaceStyle currentStyle = UIUserInterfaceStyle::light;

// The 255.0 divisor keeps the division in floating point; 132 becomes about 0.518. Alpha is
// already 0..1 and is not scaled.
constexpr CGColor rgb(int r, int g, int b, double a = 1.0) { return { r / 255.0, g / 255.0, b / 255.0, a }; }

UIColor pair(CGColor light, CGColor dark) { return UIColor::dynamic(UIColor(light), UIColor(dark)); }

// Gives 0..15, or -1 for a character that is no hexadecimal digit, which callers must test before
// doing arithmetic with it.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

UIColor UIColor::colorWithRed(double red, double green, double blue, double alpha)
{
    // The leading :: is needed because inside the class the plain name CGColor means the member
    // function.
    return UIColor(::CGColor { red, green, blue, alpha });
}

UIColor UIColor::colorWithWhite(double white, double alpha) { return colorWithRed(white, white, white, alpha); }

UIColor UIColor::colorWithHue(double hue, double saturation, double brightness, double alpha)
{
    // Leaves the fractional turn: 1.25 and -0.75 both become 0.25.
    double h = hue - std::floor(hue);
    double s = std::clamp(saturation, 0.0, 1.0);
    double v = std::clamp(brightness, 0.0, 1.0);
    double sector = h * 6;
    // A tiny negative hue can round up to exactly 1, giving sector 6; the remainder brings it back
    // to 0, which is red.
    int i = int(sector) % 6;
    double f = sector - std::floor(sector);
    // p is the lowest component, q falls and t rises across the sector as f goes from 0 to 1. Hue
    // 0.5 with full saturation and brightness gives sector 3, f 0, p 0 and q 1, so case 3 returns
    // (0, 1, 1), cyan.
    double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (i) {
    case 0: return colorWithRed(v, t, p, alpha);
    case 1: return colorWithRed(q, v, p, alpha);
    case 2: return colorWithRed(p, v, t, alpha);
    case 3: return colorWithRed(p, q, v, alpha);
    case 4: return colorWithRed(t, p, v, alpha);
    default: return colorWithRed(v, p, q, alpha);
    }
}

// Takes the light half of one argument and the dark half of the other. If an argument is itself
// dynamic, its other half is dropped.
UIColor UIColor::dynamic(const UIColor& light, const UIColor& dark)
{
    UIColor color;
    color.m_light = light.m_light;
    color.m_dark = dark.m_dark;
    return color;
}

std::optional<UIColor> UIColor::fromHexString(std::string_view hex)
{
    // The length is settled first, so the pair indexing below stays within 0..5.
    if (hex.size() != 6)
        return std::nullopt;
    int value[3];
    for (int i = 0; i < 3; ++i) {
        int hi = hexDigit(hex[2 * i]), lo = hexDigit(hex[2 * i + 1]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        // The first digit of a pair counts sixteens: "84" is 8 * 16 + 4 = 132.
        value[i] = hi * 16 + lo;
    }
    return UIColor(rgb(value[0], value[1], value[2]));
}

// The result is a fixed colour with the chosen value in both halves, so later style changes no
// longer affect it.
UIColor UIColor::resolvedColor(UIUserInterfaceStyle style) const { return UIColor(resolvedCGColor(style)); }

CGColor UIColor::resolvedCGColor(UIUserInterfaceStyle style) const
{
    return style == UIUserInterfaceStyle::dark ? m_dark : m_light;
}

CGColor UIColor::CGColor() const { return resolvedCGColor(currentStyle); }

bool UIColor::getRed(double* red, double* green, double* blue, double* alpha) const
{
    ::CGColor c = CGColor();
    // The colour was resolved once above, so all four outputs belong to the same appearance.
    if (red)
        *red = c.red;
    if (green)
        *green = c.green;
    if (blue)
        *blue = c.blue;
    if (alpha)
        *alpha = c.alpha;
    return true;
}

bool UIColor::getHue(double* hue, double* saturation, double* brightness, double* alpha) const
{
    ::CGColor c = CGColor();
    double max = std::max({ c.red, c.green, c.blue });
    double min = std::min({ c.red, c.green, c.blue });
    double delta = max - min;
    double h = 0;
    // A grey has no spread between components; skipping the block leaves hue 0 and avoids dividing
    // by zero.
    if (delta > 0) {
        // The largest component picks the third of the wheel, at offset 0, 2 or 4 sixths, and the
        // other two shift it by up to one sixth. For (0, 0.5, 1) blue is largest: 4 + (0 - 0.5) /
        // 1 = 3.5, so hue is about 0.583.
        if (max == c.red)
            h = (c.green - c.blue) / delta;
        else if (max == c.green)
            h = 2 + (c.blue - c.red) / delta;
        else
            h = 4 + (c.red - c.green) / delta;
        // Only the red case can be negative. Magenta (1, 0, 1) gives -1, then -1/6, and adding a
        // full turn makes it about 0.833.
        h /= 6;
        if (h < 0)
            h += 1;
    }
    if (hue)
        *hue = h;
    if (saturation)
        *saturation = max > 0 ? delta / max : 0;
    if (brightness)
        *brightness = max;
    if (alpha)
        *alpha = c.alpha;
    return true;
}

bool UIColor::getWhite(double* white, double* alpha) const
{
    ::CGColor c = CGColor();
    // Rec. 601 luma, the grey a colour reads as.
    if (white)
        *white = 0.299 * c.red + 0.587 * c.green + 0.114 * c.blue;
    // The weights above add up to 1, so a grey keeps its own value, while pure green reads as
    // 0.587.
    if (alpha)
        *alpha = c.alpha;
    return true;
}

UIColor UIColor::colorWithAlphaComponent(double alpha) const
{
    // Alpha is replaced, not multiplied: a colour at 0.6 given 0.5 ends at 0.5, not 0.3.
    UIColor color = *this;
    color.m_light.alpha = alpha;
    color.m_dark.alpha = alpha;
    return color;
}

// Depends on the current style: quaternaryLabelColor() gives 0.18 in light and 0.16 in dark.
double UIColor::alpha() const { return CGColor().alpha; }

std::string UIColor::hexString() const
{
    // Clamping comes first so that an extended-range component still prints as two digits; 0.5
    // becomes 127.5, rounds to 128 and prints as 80.
    auto byte = [](double v) { return int(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    // Six digits and the terminating zero take seven of the eight bytes.
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%02X%02X%02X", byte(m_light.red), byte(m_light.green), byte(m_light.blue));
    return buffer;
}

UIUserInterfaceStyle UIColor::currentInterfaceStyle() { return currentStyle; }

void UIColor::setCurrentInterfaceStyle(UIUserInterfaceStyle style)
{
    // Unspecified is stored as light, so currentInterfaceStyle() does not report unspecified.
    currentStyle = style == UIUserInterfaceStyle::unspecified ? UIUserInterfaceStyle::light : style;
}

UIColor UIColor::blackColor() { return colorWithWhite(0, 1); }
// Written 1.0 / 3 because 1 / 3 in integers would be 0, which is black.
UIColor UIColor::darkGrayColor() { return colorWithWhite(1.0 / 3, 1); }
UIColor UIColor::lightGrayColor() { return colorWithWhite(2.0 / 3, 1); }
UIColor UIColor::whiteColor() { return colorWithWhite(1, 1); }
UIColor UIColor::grayColor() { return colorWithWhite(0.5, 1); }
UIColor UIColor::redColor() { return colorWithRed(1, 0, 0, 1); }
UIColor UIColor::greenColor() { return colorWithRed(0, 1, 0, 1); }
UIColor UIColor::blueColor() { return colorWithRed(0, 0, 1, 1); }
UIColor UIColor::cyanColor() { return colorWithRed(0, 1, 1, 1); }
UIColor UIColor::yellowColor() { return colorWithRed(1, 1, 0, 1); }
UIColor UIColor::magentaColor() { return colorWithRed(1, 0, 1, 1); }
UIColor UIColor::orangeColor() { return colorWithRed(1, 0.5, 0, 1); }
UIColor UIColor::purpleColor() { return colorWithRed(0.5, 0, 0.5, 1); }
UIColor UIColor::brownColor() { return colorWithRed(0.6, 0.4, 0.2, 1); }
// Black at zero alpha, so giving it an alpha later produces translucent black.
UIColor UIColor::clearColor() { return colorWithWhite(0, 0); }

UIColor UIColor::systemBlueColor() { return pair(rgb(0, 122, 255), rgb(10, 132, 255)); }
UIColor UIColor::systemRedColor() { return pair(rgb(255, 59, 48), rgb(255, 69, 58)); }
UIColor UIColor::systemGreenColor() { return pair(rgb(52, 199, 89), rgb(48, 209, 88)); }
UIColor UIColor::systemOrangeColor() { return pair(rgb(255, 149, 0), rgb(255, 159, 10)); }
UIColor UIColor::systemYellowColor() { return pair(rgb(255, 204, 0), rgb(255, 214, 10)); }
UIColor UIColor::systemPinkColor() { return pair(rgb(255, 45, 85), rgb(255, 55, 95)); }
UIColor UIColor::systemPurpleColor() { return pair(rgb(175, 82, 222), rgb(191, 90, 242)); }
UIColor UIColor::systemTealColor() { return pair(rgb(90, 200, 250), rgb(100, 210, 255)); }
UIColor UIColor::systemIndigoColor() { return pair(rgb(88, 86, 214), rgb(94, 92, 230)); }
// Both appearances have the same values, so the style makes no difference here, unlike the
// numbered greys below.
UIColor UIColor::systemGrayColor() { return pair(rgb(142, 142, 147), rgb(142, 142, 147)); }
UIColor UIColor::systemGray2Color() { return pair(rgb(174, 174, 178), rgb(99, 99, 102)); }
UIColor UIColor::systemGray3Color() { return pair(rgb(199, 199, 204), rgb(72, 72, 74)); }
UIColor UIColor::systemGray4Color() { return pair(rgb(209, 209, 214), rgb(58, 58, 60)); }
UIColor UIColor::systemGray5Color() { return pair(rgb(229, 229, 234), rgb(44, 44, 46)); }
UIColor UIColor::systemGray6Color() { return pair(rgb(242, 242, 247), rgb(28, 28, 30)); }
UIColor UIColor::labelColor() { return pair(rgb(0, 0, 0), rgb(255, 255, 255)); }
UIColor UIColor::secondaryLabelColor() { return pair(rgb(60, 60, 67, 0.6), rgb(235, 235, 245, 0.6)); }
UIColor UIColor::tertiaryLabelColor() { return pair(rgb(60, 60, 67, 0.3), rgb(235, 235, 245, 0.3)); }
UIColor UIColor::quaternaryLabelColor() { return pair(rgb(60, 60, 67, 0.18), rgb(235, 235, 245, 0.16)); }
UIColor UIColor::systemBackgroundColor() { return pair(rgb(255, 255, 255), rgb(0, 0, 0)); }
UIColor UIColor::secondarySystemBackgroundColor() { return pair(rgb(242, 242, 247), rgb(28, 28, 30)); }
UIColor UIColor::tertiarySystemBackgroundColor() { return pair(rgb(255, 255, 255), rgb(44, 44, 46)); }
// In light the grouped pair swaps the plain pair's order: grey lies behind and white on top. In
// dark both pairs go from black to the same dark grey.
UIColor UIColor::systemGroupedBackgroundColor() { return pair(rgb(242, 242, 247), rgb(0, 0, 0)); }
UIColor UIColor::secondarySystemGroupedBackgroundColor() { return pair(rgb(255, 255, 255), rgb(28, 28, 30)); }
UIColor UIColor::separatorColor() { return pair(rgb(60, 60, 67, 0.29), rgb(84, 84, 88, 0.6)); }
