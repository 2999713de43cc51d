/*
 * Holds the Pango objects shared by measuring and drawing, and converts between Pango's, Cairo's
 * and CoreGraphics' forms of colours and pixels. Both contexts come from one font map and get the
 * same font options, which is what makes a measured layout match the drawn one. Font descriptions
 * are built once per distinct font and stay in a cache that is not emptied.
 */
#include "PangoText.h"

#include "FontLibrary.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

namespace PangoText {

namespace {

// Hinting would snap glyph shapes and advances to the pixel grid, making text widths depend on the
// target's scale. Both contexts must go through here for their measurements to agree.
void applyFontOptions(PangoContext* context)
{
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    pango_cairo_context_set_resolution(context, 72);
}

struct DescriptionKey {
    std::string family;
    double pointSize;
    FontWeight weight;
    bool italic;
    bool operator<(const DescriptionKey& other) const
    {
        return std::tie(family, pointSize, weight, italic)
            < std::tie(other.family, other.pointSize, other.weight, other.italic);
    }
};

struct DescriptionDeleter {
    void operator()(PangoFontDescription* d) const { pango_font_description_free(d); }
};

} // namespace

// The map is created once and not released, so callers must not unref it.
PangoFontMap* fontMap()
{
    static PangoFontMap* map = pango_cairo_font_map_new();
    return map;
}

PangoContext* measuringContext()
{
    static PangoContext* context = [] {
        PangoContext* c = pango_font_map_create_context(fontMap());
        applyFontOptions(c);
        return c;
    }();
    return context;
}

// Returns the same context on each call, so a layout made for one target is affected when another
// target is passed in. Finish with a layout before asking again for a different cr. The options
// are applied after the update, so that ours are the ones set explicitly on the context.
PangoContext* drawingContext(cairo_t* cr)
{
    static PangoContext* context = pango_font_map_create_context(fontMap());
    pango_cairo_update_context(cr, context);
    applyFontOptions(context);
    return context;
}

const PangoFontDescription* description(const FontDescription& font)
{
    static std::map<DescriptionKey, std::unique_ptr<PangoFontDescription, DescriptionDeleter>> cache;
    // The size is a map key, and NaN would break the ordering the map relies on. The upper limit
    // keeps the size in Pango units, at most 10,240,000, well inside an int.
    double size = std::isfinite(font.pointSize) ? std::clamp(font.pointSize, 0.0, 10000.0) : 0.0;
    // familyName() has already replaced an empty family, so the system font and the same family
    // asked for by name share an entry.
    DescriptionKey key { font.familyName(), size, font.weight, font.italic };
    auto found = cache.find(key);
    if (found != cache.end())
        return found->second.get();

    PangoFontDescription* d = pango_font_description_new();
    // Only the family itself: listing the emoji font beside it makes Pango take digits (which
    // the emoji font also covers) from there. Emoji the family lacks still come from the colour
    // emoji font through fontconfig's fallback.
    const char* chosen = chosenFontFamily(key.family);
    pango_font_description_set_family(d, chosen ? chosen : key.family.c_str());
    // An absolute size is not converted by the context's resolution: 17 points become 17 × 1024 =
    // 17408 Pango units.
    pango_font_description_set_absolute_size(d, size * PANGO_SCALE);
    pango_font_description_set_weight(d, static_cast<PangoWeight>(fontWeightNumber(font.weight)));
    pango_font_description_set_style(d, font.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    // The cache's unique_ptr takes ownership here. Map entries do not move, so the returned
    // pointer stays valid for later callers.
    cache.emplace(key, d);
    return d;
}

guint16 channel(double value)
{
    if (!std::isfinite(value))
        return 0;
    // Rounds to the nearest step: 0.5 gives 32767.5, which becomes 32768.
    return static_cast<guint16>(std::lround(std::clamp(value, 0.0, 1.0) * 65535));
}

Ref<CGImage> imageFromSurface(cairo_surface_t* surface)
{
    if (!surface || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE)
        return nullptr;
    // Cairo may hold pending drawing, so the surface is flushed before its memory is read
    // directly.
    cairo_surface_flush(surface);
    int width = cairo_image_surface_get_width(surface);
    int height = cairo_image_surface_get_height(surface);
    int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    if (width <= 0 || height <= 0 || !data)
        return nullptr;
    // The output rows are packed at width × 4 bytes, while Cairo's rows are stride bytes apart and
    // may end in padding, so the two offsets are computed separately.
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
        std::uint8_t* out = rgba.data() + static_cast<std::size_t>(y) * width * 4;
        for (int x = 0; x < width; ++x) {
            // Shifting the whole word makes the result independent of the machine's byte order:
            // 0x80402010 is written as 40, 20, 10, 80. The colours stay premultiplied.
            std::uint32_t p = row[x]; // native-endian 0xAARRGGBB
            out[4 * x + 0] = (p >> 16) & 0xff;
            out[4 * x + 1] = (p >> 8) & 0xff;
            out[4 * x + 2] = p & 0xff;
            out[4 * x + 3] = p >> 24;
        }
    }
    return CGImage::create(width, height, std::move(rgba));
}

} // namespace PangoText
