#pragma once
// The one place Cairo is seen outside CoreGraphics: for the renderer (QuartzCore) and text
// drawing (UIKit) that draw with Cairo into a CGContext. Not part of the public platform.
//
// Byte order: a context's surface holds R, G, B, A in memory (the device's "premultiplied
// last"), which Cairo reads as ARGB32 on a little-endian machine. For Cairo, therefore, red and
// blue are exchanged: never call cairo_set_source_rgba with a colour directly, use
// CGCairoSetSourceColor (and CGCairoAddColorStop for gradients). Pixels Cairo makes in its own
// order (colour emoji glyphs, for instance) need their red and blue exchanged before they reach
// the context: in a surface of their own size (as the text code does with each colour glyph),
// or, for drawing that cannot be split so, through CGContextDrawNativeCairo, which gives it a
// scratch surface in Cairo's order over the whole area and composites it exchanged.
//
// State: CGContextGetCairo hands out the context's cairo_t with its current transform, clip and
// path. Whoever draws through it leaves the state as found (cairo_save / cairo_restore). The
// cairo_t belongs to the context; it is valid while the context lives.
#include <CoreGraphics/CGColor.h>
#include <CoreGraphics/CGContext.h>
#include <CoreGraphics/CGImage.h>

#include <cairo.h>

#include <functional>

cairo_t* CGContextGetCairo(const CGContextRef& context);

void CGCairoSetSourceColor(cairo_t* cr, const CGColor& color, double alpha = 1.0);
void CGCairoAddColorStop(cairo_pattern_t* pattern, double offset, const CGColor& color);

// The context's fill alpha (CGContextSetAlpha) and blend mode as Cairo sees them.
double CGContextGetAlpha(const CGContextRef& context);
cairo_operator_t CGContextGetCairoOperator(const CGContextRef& context);

// Runs `draw` on a scratch surface covering `userRect` (in the context's user space) whose
// cairo_t has the context's transform and Cairo's own channel order, then composites the result
// through the context's clip with its alpha and blend mode.
void CGContextDrawNativeCairo(const CGContextRef& context, const CGRect& userRect,
    const std::function<void(cairo_t*)>& draw);

// A Cairo surface over the image's pixels, made once per image and kept with it (images are
// immutable). Borrowed: valid while the image lives. Null only if Cairo cannot wrap the image.
cairo_surface_t* CGImageGetCairoSurface(const CGImage& image);
