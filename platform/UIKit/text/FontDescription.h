#pragma once
// A font as a value: a family (or the system font), a point size, a weight and a slant.
//
// Units: a point size is in points, and text is laid out with one point per unit of the drawing
// space (72 units per inch), so a 17-point font has a 17-unit em at scale 1 and draws 51 pixels
// tall at scale 3 once the caller's transform scales by 3.
//
// Families: the system font is "DejaVu Sans"; other names go through fontconfig, which also
// maps the device's "Helvetica" to its installed metric twin "Liberation Sans". Emoji that a
// family lacks fall back to "Noto Color Emoji" (colour glyphs).
#include <string>

enum class FontWeight { ultraLight, thin, light, regular, medium, semibold, bold, heavy, black };

// The device's UIFontWeight numbers: ultraLight -0.8, thin -0.6, light -0.4, regular 0,
// medium 0.23, semibold 0.3, bold 0.4, heavy 0.56, black 0.62.
double fontWeightValue(FontWeight);
// The weight whose number is nearest (a value between two goes to the nearer one).
FontWeight fontWeightFromValue(double value);
// CSS / OpenType weight: ultraLight 100, thin 200, light 300, regular 400 … black 900.
int fontWeightNumber(FontWeight);

inline constexpr const char* systemFontFamily = "DejaVu Sans";
inline constexpr const char* emojiFontFamily = "Noto Color Emoji";

struct FontDescription {
    std::string family; // empty: the system font
    double pointSize = 17;
    FontWeight weight = FontWeight::regular;
    bool italic = false;

    static FontDescription system(double pointSize, FontWeight weight = FontWeight::regular)
    {
        return FontDescription { {}, pointSize, weight, false };
    }
    static FontDescription named(std::string family, double pointSize)
    {
        return FontDescription { std::move(family), pointSize, FontWeight::regular, false };
    }

    bool isSystem() const { return family.empty(); }
    // The family asked for: the system family when `family` is empty.
    const std::string& familyName() const;

    friend bool operator==(const FontDescription&, const FontDescription&) = default;
};
