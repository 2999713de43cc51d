#pragma once
// What the installed fonts say about a font description: which family fontconfig really uses
// for a name, and the font's vertical metrics.
//
// Thread: main thread only (the font map and caches behind it are not locked).
#include <UIKit/text/FontDescription.h>

#include <optional>
#include <string>

// The family the project sets a device face in ("Helvetica" → "Liberation Sans"), or null for
// a name it has no choice for. Pango is given this family, never the device name.
const char* chosenFontFamily(const std::string& name);

// The installed family that serves `name`: the project's choice above, the family itself when
// installed (any letter case), or the metric twin fontconfig substitutes for it. Absent
// when only a generic fallback would serve the name, i.e. the font does not exist here.
std::optional<std::string> resolvedFontFamily(const std::string& name);

// Vertical metrics in points, signs as on the device: ascender above the baseline (positive),
// descender below it (negative), lineHeight = ascender − descender.
struct FontMetrics {
    double ascender = 0;
    double descender = 0;
    double lineHeight = 0;
};
FontMetrics fontMetrics(const FontDescription&);
