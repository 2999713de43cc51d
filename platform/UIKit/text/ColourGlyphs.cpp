#include "ColourGlyphs.h"

#include <cairo-ft.h>
#include <pango/pangofc-font.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace ColourGlyphs {

namespace {

struct FaceKind {
    bool colour = false;
    double strikePixels = 0; // a bitmap font's largest strike, pixels per em; 0 for outlines
};

// What the face behind `font` is, read once per font file from a face of our own: asking the
// scaled font to lend its face takes and gives back Cairo's font lock in two calls, which the
// thread checker cannot follow.
FaceKind faceKind(PangoFont* font)
{
    if (!font || !PANGO_IS_FC_FONT(font))
        return {};
    FcPattern* pattern = pango_fc_font_get_pattern(PANGO_FC_FONT(font));
    FcChar8* file = nullptr;
    int index = 0;
    if (!pattern || FcPatternGetString(pattern, FC_FILE, 0, &file) != FcResultMatch || !file)
        return {};
    FcPatternGetInteger(pattern, FC_INDEX, 0, &index);

    struct Faces {
        std::mutex lock;
        FT_Library library = nullptr;
        std::map<std::pair<std::string, int>, FaceKind> kinds;
    };
    static Faces* faces = new Faces; // lives as long as the process, like the fonts
    std::lock_guard guard(faces->lock);
    auto key = std::pair { std::string(reinterpret_cast<const char*>(file)), index };
    if (auto found = faces->kinds.find(key); found != faces->kinds.end())
        return found->second;
    FaceKind kind;
    FT_Face face = nullptr;
    if ((faces->library || FT_Init_FreeType(&faces->library) == 0) && FT_New_Face(faces->library, key.first.c_str(), index, &face) == 0) {
        kind.colour = FT_HAS_COLOR(face);
        if (kind.colour && !FT_IS_SCALABLE(face))
            for (int i = 0; i < face->num_fixed_sizes; ++i)
                kind.strikePixels = std::max(kind.strikePixels, face->available_sizes[i].y_ppem / 64.0);
        FT_Done_Face(face);
    }
    faces->kinds.emplace(key, kind);
    return kind;
}

cairo_scaled_font_t* scaledFont(PangoFont* font)
{
    if (!font || !PANGO_IS_CAIRO_FONT(font))
        return nullptr;
    return pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(font));
}

// The glyph alone in a surface of its ink box, red and blue exchanged; `left`, `top` give the
// box's corner relative to the glyph's origin, which lies at (`offsetX`, `offsetY`) in the
// font's pixel grid. Null when the glyph has no ink.
cairo_surface_t* renderExchanged(cairo_scaled_font_t* font, PangoGlyph glyph, double offsetX, double offsetY,
    int& left, int& top)
{
    cairo_glyph_t g { glyph, 0, 0 };
    cairo_text_extents_t ink;
    cairo_scaled_font_glyph_extents(font, &g, 1, &ink);
    if (!(ink.width > 0) || !(ink.height > 0))
        return nullptr;
    left = int(std::floor(offsetX + ink.x_bearing));
    top = int(std::floor(offsetY + ink.y_bearing));
    int width = int(std::ceil(offsetX + ink.x_bearing + ink.width)) - left;
    int height = int(std::ceil(offsetY + ink.y_bearing + ink.height)) - top;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_scaled_font(cr, font);
    g.x = offsetX - left;
    g.y = offsetY - top;
    cairo_show_glyphs(cr, &g, 1);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    unsigned char* bytes = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
        unsigned char* row = bytes + std::size_t(y) * std::size_t(stride);
        for (int x = 0; x < width; ++x)
            std::swap(row[4 * x], row[4 * x + 2]);
    }
    cairo_surface_mark_dirty(surface);
    return surface;
}

// A bitmap glyph: its strike as it is, scaled into place by the compositing.
void drawFromStrike(cairo_t* cr, cairo_scaled_font_t* font, double strikePixels, const Placed& placed, double alpha)
{
    cairo_matrix_t strike, identity;
    cairo_matrix_init_scale(&strike, strikePixels, strikePixels);
    cairo_matrix_init_identity(&identity);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_scaled_font_get_font_options(font, options);
    cairo_scaled_font_t* atStrike = cairo_scaled_font_create(cairo_scaled_font_get_font_face(font), &strike, &identity, options);
    cairo_font_options_destroy(options);
    int left = 0, top = 0;
    cairo_surface_t* image = renderExchanged(atStrike, placed.glyph, 0, 0, left, top);
    cairo_scaled_font_destroy(atStrike);
    if (!image)
        return;
    // Strike pixels to the layout's space: down to ems, then up by the font's own matrix.
    cairo_matrix_t toLayout;
    cairo_scaled_font_get_font_matrix(font, &toLayout);
    cairo_matrix_scale(&toLayout, 1 / strikePixels, 1 / strikePixels);
    // The origin on a whole device pixel, as Cairo places every glyph image.
    double originX = placed.x, originY = placed.y;
    cairo_user_to_device(cr, &originX, &originY);
    originX = std::round(originX);
    originY = std::round(originY);
    cairo_device_to_user(cr, &originX, &originY);
    cairo_save(cr);
    cairo_translate(cr, originX, originY);
    cairo_transform(cr, &toLayout);
    cairo_set_source_surface(cr, image, left, top);
    // Enlarged, Cairo's good filter is the bilinear one, which Pixman has fast paths for when
    // asked for by name; reduced, it averages the strike's pixels.
    cairo_matrix_t toDevice;
    cairo_get_matrix(cr, &toDevice);
    bool enlarged = std::abs(toDevice.xx * toDevice.yy - toDevice.xy * toDevice.yx) >= 1;
    cairo_pattern_set_filter(cairo_get_source(cr), enlarged ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_GOOD);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
    cairo_surface_destroy(image);
}

// An outline glyph: rendered at the target's resolution and placed on its pixel grid.
void drawAtDeviceResolution(cairo_t* cr, cairo_scaled_font_t* font, const Placed& placed, double alpha)
{
    cairo_matrix_t fontMatrix, ctm, identity;
    cairo_scaled_font_get_font_matrix(font, &fontMatrix);
    cairo_get_matrix(cr, &ctm);
    cairo_matrix_init_identity(&identity);
    double originX = placed.x, originY = placed.y;
    cairo_user_to_device(cr, &originX, &originY);
    cairo_matrix_t toDevice;
    cairo_matrix_multiply(&toDevice, &fontMatrix, &ctm);
    toDevice.x0 = toDevice.y0 = 0;
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_scaled_font_get_font_options(font, options);
    cairo_scaled_font_t* inDevice = cairo_scaled_font_create(cairo_scaled_font_get_font_face(font), &toDevice, &identity, options);
    cairo_font_options_destroy(options);
    double wholeX = std::floor(originX), wholeY = std::floor(originY);
    int left = 0, top = 0;
    cairo_surface_t* image = renderExchanged(inDevice, placed.glyph, originX - wholeX, originY - wholeY, left, top);
    cairo_scaled_font_destroy(inDevice);
    if (!image)
        return;
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, image, wholeX + left, wholeY + top);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
    cairo_surface_destroy(image);
}

} // namespace

bool isColourFont(PangoFont* font) { return faceKind(font).colour; }

std::vector<Placed> takeColourGlyphs(PangoLayout* layout)
{
    std::vector<Placed> taken;
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    do {
        PangoLayoutRun* run = pango_layout_iter_get_run(iter);
        if (!run || !isColourFont(run->item->analysis.font))
            continue;
        PangoRectangle logical;
        pango_layout_iter_get_run_extents(iter, nullptr, &logical);
        int baseline = pango_layout_iter_get_baseline(iter);
        int x = logical.x;
        for (int i = 0; i < run->glyphs->num_glyphs; ++i) {
            PangoGlyphInfo& info = run->glyphs->glyphs[i];
            // Pango draws missing glyphs as boxes in the text colour: those stay with it.
            if (info.glyph != PANGO_GLYPH_EMPTY && !(info.glyph & PANGO_GLYPH_UNKNOWN_FLAG)) {
                taken.push_back({ run->item->analysis.font, info.glyph, double(x + info.geometry.x_offset) / PANGO_SCALE,
                    double(baseline + info.geometry.y_offset) / PANGO_SCALE });
                info.glyph = PANGO_GLYPH_EMPTY;
            }
            x += info.geometry.width;
        }
    } while (pango_layout_iter_next_run(iter));
    pango_layout_iter_free(iter);
    return taken;
}

void draw(cairo_t* cr, const std::vector<Placed>& glyphs, double alpha)
{
    for (const Placed& placed : glyphs) {
        cairo_scaled_font_t* font = scaledFont(placed.font);
        FaceKind kind = faceKind(placed.font);
        if (kind.strikePixels > 0)
            drawFromStrike(cr, font, kind.strikePixels, placed, alpha);
        else
            drawAtDeviceResolution(cr, font, placed, alpha);
    }
}

} // namespace ColourGlyphs
