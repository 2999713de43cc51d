#pragma once
// The device's system symbols ("camera.fill", "xmark", "3.circle.fill", …), drawn from the
// glyphs of the installed "Material Icons" font or composed from shapes and digits.
//
// An image is a template: an alpha mask in black (RGB 0, alpha = coverage), so a tint colour
// can be applied by whoever draws it. A symbol of point size P is a square of
// systemSymbolSide(P) = round(1.2 × P) points (at least 1), at `scale` pixels per point; the
// glyph is centred in it. The font has one weight: heavier weights (semibold and up) thicken the
// outline, lighter ones draw as regular.
//
// Names: one table for the glyph symbols; "N.circle.fill" and "N.square.fill" for N in 0…50
// and "number.circle.fill" are composed (a digit knocked out of a filled circle or rounded
// square). An unknown name has no image.
//
// Thread: main thread only.
#include <UIKit/text/FontDescription.h>

#include <CoreGraphics/CGImage.h>

#include <string>
#include <vector>

inline constexpr const char* symbolFontFamily = "Material Icons";

bool systemSymbolExists(const std::string& name);
// The names of the glyph table, in table order (composed names are not listed).
std::vector<std::string> systemSymbolTableNames();
double systemSymbolSide(double pointSize);

// Null for an unknown name, a glyph the font lacks, or a size or scale that is not positive.
Ref<CGImage> renderSystemSymbol(const std::string& name, double pointSize, FontWeight weight = FontWeight::regular,
    double scale = 1);
