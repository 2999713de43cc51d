#pragma once
// Private to UIKit's text code: the one Pango font map and measuring context of the process,
// cached Pango font descriptions, and the Cairo / Pango plumbing the text files share.
//
// Layout units: the context works at 72 dpi with metric hinting off, so a Pango unit is
// 1/PANGO_SCALE of a point whatever the target's scale, and measuring and drawing agree.
//
// Thread: main thread only. Everything here is created once, on first use, and kept for the
// life of the process (function-local statics).
#include <UIKit/text/FontDescription.h>

#include <CoreGraphics/CGColor.h>
#include <CoreGraphics/CGImage.h>

#include <cairo.h>
#include <pango/pangocairo.h>

namespace PangoText {

// The shared font map (one per process: fonts are loaded once).
PangoFontMap* fontMap();
// A context for measuring: 72 dpi, no hinting, identity transform. Never changed by drawing.
PangoContext* measuringContext();
// A context for drawing, brought to `cr`'s transform (and font options fixed as above).
PangoContext* drawingContext(cairo_t* cr);

// Cached; owned by the cache. The family list ends with the emoji family, so emoji fall back to
// colour glyphs.
const PangoFontDescription* description(const FontDescription&);

// Pango's 16-bit colour channels and alpha from a colour (clamped to 0..1).
guint16 channel(double value);

// An ARGB32 surface (Cairo's byte order) turned into an image in RGBA byte order, both
// premultiplied. Null when the surface is empty or not an image surface.
Ref<CGImage> imageFromSurface(cairo_surface_t* surface);

} // namespace PangoText
