#include "ColourGlyphs.h"

#include <cairo-ft.h>
#include <pango/pangofc-font.h>

#include <algorithm>
#include <cmath>
#include <list>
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

// A bitmap glyph at its strike, red and blue exchanged (premultiplied, R, G, B, A bytes), and
// where its top-left lies relative to the glyph's origin, in strike pixels.
struct StrikeImage {
    cairo_surface_t* surface = nullptr; // one reference is the cache's, one each caller's
    int left = 0, top = 0;
};

// Decoding a strike glyph (a PNG) is the dearest part of drawing an emoji, and a sheet of them
// draws the same few again as cells come and go: the last ones decoded are kept, up to this
// many bytes (about two screenfuls of the emoji sheet's strikes).
constexpr std::size_t kStrikeCacheBytes = 16 << 20;

// The faces behind Pango's fonts as we read them: one face of our own per font file (asking
// the scaled font to lend its face takes and gives back Cairo's font lock in two calls, which
// the thread checker cannot follow), and the strike glyphs decoded from them.
class Faces {
public:
    static Faces& shared()
    {
        static Faces* faces = new Faces; // lives as long as the process, like the fonts
        return *faces;
    }

    FaceKind kind(PangoFont* font)
    {
        std::lock_guard guard(m_lock);
        Face* face = faceFor(font);
        return face ? face->kind : FaceKind {};
    }

    // The glyph's strike image with a reference of the caller's, decoded at most once while it
    // stays cached; a null surface when the glyph has no ink or cannot be read.
    StrikeImage strikeImage(PangoFont* font, PangoGlyph glyph)
    {
        std::lock_guard guard(m_lock);
        Face* face = faceFor(font);
        if (!face || !face->face)
            return {};
        StrikeKey key { face, glyph };
        auto found = m_strikes.find(key);
        if (found == m_strikes.end()) {
            StrikeImage image = decode(face->face, glyph);
            if (!image.surface)
                return {};
            found = m_strikes.emplace(key, Strike { image, m_recent.insert(m_recent.end(), key) }).first;
            m_bytes += bytes(image);
            evictDownTo(kStrikeCacheBytes, key);
        } else {
            m_recent.splice(m_recent.end(), m_recent, found->second.recent);
        }
        StrikeImage image = found->second.image;
        cairo_surface_reference(image.surface);
        return image;
    }

private:
    struct Face {
        FaceKind kind;
        FT_Face face = nullptr; // a colour bitmap face, set to its largest strike; else null
    };
    using StrikeKey = std::pair<const Face*, PangoGlyph>;
    struct Strike {
        StrikeImage image;
        std::list<StrikeKey>::iterator recent;
    };

    Face* faceFor(PangoFont* font)
    {
        if (!font || !PANGO_IS_FC_FONT(font))
            return nullptr;
        FcPattern* pattern = pango_fc_font_get_pattern(PANGO_FC_FONT(font));
        FcChar8* file = nullptr;
        int index = 0;
        if (!pattern || FcPatternGetString(pattern, FC_FILE, 0, &file) != FcResultMatch || !file)
            return nullptr;
        FcPatternGetInteger(pattern, FC_INDEX, 0, &index);
        auto key = std::pair { std::string(reinterpret_cast<const char*>(file)), index };
        if (auto found = m_faces.find(key); found != m_faces.end())
            return &found->second;
        Face entry;
        FT_Face face = nullptr;
        if ((m_library || FT_Init_FreeType(&m_library) == 0) && FT_New_Face(m_library, key.first.c_str(), index, &face) == 0) {
            entry.kind.colour = FT_HAS_COLOR(face);
            int largest = -1;
            if (entry.kind.colour && !FT_IS_SCALABLE(face)) {
                for (int i = 0; i < face->num_fixed_sizes; ++i) {
                    double pixels = face->available_sizes[i].y_ppem / 64.0;
                    if (pixels > entry.kind.strikePixels) {
                        entry.kind.strikePixels = pixels;
                        largest = i;
                    }
                }
            }
            if (largest >= 0 && FT_Select_Size(face, largest) == 0)
                entry.face = face;
            else
                FT_Done_Face(face);
        }
        return &m_faces.emplace(key, entry).first->second;
    }

    // The glyph as its strike holds it: FreeType's BGRA bitmap is premultiplied B, G, R, A,
    // which is Cairo's own order; the bytes are exchanged on the way into the surface.
    static StrikeImage decode(FT_Face face, PangoGlyph glyph)
    {
        if (FT_Load_Glyph(face, glyph, FT_LOAD_COLOR) != 0)
            return {};
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        int width = int(bitmap.width), height = int(bitmap.rows);
        if (bitmap.pixel_mode != FT_PIXEL_MODE_BGRA || width <= 0 || height <= 0)
            return {};
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(surface);
            return {};
        }
        cairo_surface_flush(surface);
        unsigned char* bytes = cairo_image_surface_get_data(surface);
        int stride = cairo_image_surface_get_stride(surface);
        for (int y = 0; y < height; ++y) {
            const unsigned char* from = bitmap.buffer + std::ptrdiff_t(y) * bitmap.pitch;
            unsigned char* row = bytes + std::size_t(y) * std::size_t(stride);
            for (int x = 0; x < width; ++x) {
                row[4 * x] = from[4 * x + 2];
                row[4 * x + 1] = from[4 * x + 1];
                row[4 * x + 2] = from[4 * x];
                row[4 * x + 3] = from[4 * x + 3];
            }
        }
        cairo_surface_mark_dirty(surface);
        return { surface, slot->bitmap_left, -slot->bitmap_top };
    }

    static std::size_t bytes(const StrikeImage& image)
    {
        return std::size_t(cairo_image_surface_get_stride(image.surface)) * std::size_t(cairo_image_surface_get_height(image.surface));
    }

    // Drops the least recently used strikes until `limit` bytes remain, never `keep`.
    void evictDownTo(std::size_t limit, const StrikeKey& keep)
    {
        while (m_bytes > limit && m_recent.front() != keep) {
            auto oldest = m_strikes.find(m_recent.front());
            m_bytes -= bytes(oldest->second.image);
            cairo_surface_destroy(oldest->second.image.surface);
            m_strikes.erase(oldest);
            m_recent.pop_front();
        }
    }

    std::mutex m_lock;
    FT_Library m_library = nullptr;
    std::map<std::pair<std::string, int>, Face> m_faces;
    std::map<StrikeKey, Strike> m_strikes;
    std::list<StrikeKey> m_recent; // least recently used first
    std::size_t m_bytes = 0;
};

FaceKind faceKind(PangoFont* font) { return Faces::shared().kind(font); }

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
    StrikeImage image = Faces::shared().strikeImage(placed.font, placed.glyph);
    if (!image.surface)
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
    cairo_set_source_surface(cr, image.surface, image.left, image.top);
    // Enlarged, Cairo's good filter is the bilinear one, which Pixman has fast paths for when
    // asked for by name; reduced, it averages the strike's pixels.
    cairo_matrix_t toDevice;
    cairo_get_matrix(cr, &toDevice);
    bool enlarged = std::abs(toDevice.xx * toDevice.yy - toDevice.xy * toDevice.yx) >= 1;
    cairo_pattern_set_filter(cairo_get_source(cr), enlarged ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_GOOD);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
    cairo_surface_destroy(image.surface);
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
