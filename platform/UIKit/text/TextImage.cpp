/*
 * Lays out a text, centres it in a box of the given size, or of its own size when none is given,
 * and returns the pixels as an image. Null is returned for empty text and for unusable sizes or
 * scales.
 */
#include "TextImage.h"

#include "PangoText.h"
#include "TextLayout.h"

#include <cmath>

Ref<CGImage> renderTextImage(const std::string& text, const FontDescription& font, std::optional<CGSize> size,
    double scale, CGColor color)
{
    if (text.empty() || !std::isfinite(scale) || scale <= 0)
        return nullptr;
    TextOptions options;
    options.font = font;
    options.color = color;
    TextLayout layout(text, options);
    CGSize box = size.value_or(layout.size());
    if (!std::isfinite(box.width) || !std::isfinite(box.height))
        return nullptr;
    // Rounds up so the last partly covered pixel is kept; 1e-6 absorbs floating-point error.
    int width = static_cast<int>(std::ceil(box.width * scale - 1e-6));
    int height = static_cast<int>(std::ceil(box.height * scale - 1e-6));
    if (width < 1 || height < 1 || width > 16384 || height > 16384)
        return nullptr;

    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    CGSize textSize = layout.exactSize();
    // A 60 × 20 text in a 100 × 40 box starts at (20, 10). A larger text gets a negative origin
    // and overhangs both sides equally.
    layout.draw(cr, CGPoint { (box.width - textSize.width) / 2, (box.height - textSize.height) / 2 });
    cairo_destroy(cr);
    Ref<CGImage> image = PangoText::imageFromSurface(surface);
    cairo_surface_destroy(surface);
    return image;
}
