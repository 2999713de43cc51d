#pragma once
// Text rendered on its own into a new bitmap, e.g. an emoji for the emoji picker.
//
// The image is `size` points (the text's own measured size when absent) at `scale` pixels per
// point, transparent where nothing is drawn, with the text centred in it. Colour glyphs (emoji)
// keep their colours; other glyphs take `color`. RGBA bytes, premultiplied (see CGImage.h).
//
// Thread: main thread only.
#include <UIKit/text/FontDescription.h>

#include <CoreGraphics/CGColor.h>
#include <CoreGraphics/CGGeometry.h>
#include <CoreGraphics/CGImage.h>

#include <optional>
#include <string>

// Null for empty text, a size under one pixel, or a scale that is not positive and finite.
Ref<CGImage> renderTextImage(const std::string& text, const FontDescription& font, std::optional<CGSize> size,
    double scale, CGColor color = CGColorGetConstantBlack());
