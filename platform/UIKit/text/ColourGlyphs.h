#pragma once
// Private to UIKit's text code: glyphs that carry their own colours (colour emoji), drawn
// straight into a CoreGraphics context's Cairo target.
//
// Byte order: a context's bytes are R, G, B, A, which Cairo reads as B, G, R, A (see
// CGContextCairo.h), while Cairo renders colour glyphs in its own order. So a colour glyph is
// rendered alone into a surface of its own ink box, has its red and blue exchanged there, and is
// then composited into the target: the work is the glyph's size, never the target's.
//
// Bitmap colour fonts (Noto Color Emoji's PNG strikes) are rendered at the strike's own pixel
// size and scaled once, by the compositing, with Cairo's good filter; outline colour fonts are
// rendered at the target's resolution and composited pixel for pixel.
// The strike glyphs last drawn are kept decoded, up to a bound in bytes.
//
// Thread: main thread only, like the rest of the text code.
#include <cairo.h>
#include <pango/pangocairo.h>

#include <vector>

namespace ColourGlyphs {

// A glyph at its origin on the baseline, in the layout's own space (points).
struct Placed {
    PangoFont* font; // borrowed from the layout the glyph came from
    PangoGlyph glyph;
    double x, y;
};

// Whether the font's glyphs are drawn in the font's own colours.
bool isColourFont(PangoFont* font);

// Takes the colour glyphs out of the layout (they become empty glyphs, which Pango skips) and
// returns them with their places, so the rest of the layout can be shown as it is.
std::vector<Placed> takeColourGlyphs(PangoLayout* layout);

// Composites the glyphs over what `cr` holds (operator over), through its transform and clip,
// multiplied by `alpha`; `cr`'s target has the exchanged byte order. Leaves `cr` as found.
void draw(cairo_t* cr, const std::vector<Placed>& glyphs, double alpha);

} // namespace ColourGlyphs
