/*
 * Turns a symbol name into a square black alpha mask. A name is looked up first in the glyph table
 * and then parsed as a number on a plate; the render function draws whichever was found onto a
 * Cairo surface and copies the pixels into an image. Text for both kinds goes through one strict
 * layout step that refuses missing glyphs, and one drawing step that centres by ink. Drawing is in
 * points, with the scale set once on the Cairo context, and proportions are fractions of the
 * symbol's side.
 */
#include "SystemSymbols.h"

#include "PangoText.h"

#include <charconv>
#include <numbers>
#include <cmath>
#include <optional>

namespace {

// One row of the name table. Two names may share a codepoint and differ just in the ring, as
// "pencil" and "pencil.circle" do.
struct GlyphSymbol {
    const char* name;
    char32_t codepoint; // in the Material Icons font
    bool ringed;        // drawn smaller inside a stroked circle
};

// Device name → Material Icons glyph (the icon's own name in the comment).
constexpr GlyphSymbol glyphSymbols[] = {
    { "camera", 0xE412, false },                                  // photo_camera
    { "camera.fill", 0xE412, false },                             // photo_camera
    { "bolt", 0xEA0B, false },                                    // bolt
    { "bolt.fill", 0xE3E7, false },                               // flash_on
    { "bolt.slash", 0xE3E6, false },                              // flash_off
    { "bolt.slash.fill", 0xE3E6, false },                         // flash_off
    { "xmark", 0xE5CD, false },                                   // close
    { "xmark.circle.fill", 0xE5C9, false },                       // cancel
    { "arrow.triangle.2.circlepath", 0xE86A, false },             // cached
    { "arrow.triangle.2.circlepath.camera", 0xEA38, false },      // flip_camera_ios
    { "arrow.triangle.2.circlepath.camera.fill", 0xEA38, false }, // flip_camera_ios
    { "timer", 0xE01B, false },                                   // av_timer
    { "stopwatch", 0xE425, false },                               // timer
    { "play.fill", 0xE037, false },                               // play_arrow
    { "play.circle.fill", 0xE038, false },                        // play_circle_filled
    { "clock.fill", 0xE8B5, false },                              // schedule
    { "questionmark", 0xEB8B, false },                            // question_mark
    { "questionmark.circle", 0xE8FD, false },                     // help_outline
    { "questionmark.circle.fill", 0xE887, false },                // help
    { "pencil", 0xE3C9, false },                                  // edit
    { "pencil.circle", 0xE3C9, true },                            // edit, in a ring
    { "pencil.slash", 0xE950, false },                            // edit_off
    { "paintbrush", 0xE3AE, false },                              // brush
    { "paintbrush.fill", 0xE3AE, false },                         // brush
    { "paintbrush.pointed", 0xE746, false },                      // draw
    { "scribble", 0xE155, false },                                // gesture
    { "textformat", 0xE262, false },                              // text_fields
    { "face.smiling", 0xE813, false },                            // sentiment_satisfied
    { "face.smiling.fill", 0xEA22, false },                       // emoji_emotions
    { "sparkles", 0xE65F, false },                                // auto_awesome
    { "seal", 0xEF76, false },                                    // verified
    { "seal.fill", 0xE031, false },                               // new_releases
    { "trash", 0xE92E, false },                                   // delete_outline
    { "trash.fill", 0xE872, false },                              // delete
    { "arrow.uturn.backward", 0xE166, false },                    // undo
    { "chevron.left", 0xE5CB, false },                            // chevron_left
    { "chevron.backward", 0xE5CB, false },                        // chevron_left
    { "chevron.right", 0xE5CC, false },                           // chevron_right
    { "chevron.forward", 0xE5CC, false },                         // chevron_right
    { "square.and.arrow.down", 0xE171, false },                   // save_alt
    { "checkmark", 0xE5CA, false },                               // check
    { "checkmark.circle.fill", 0xE86C, false },                   // check_circle
    { "photo", 0xE3F4, false },                                   // image
    { "photo.fill", 0xE410, false },                              // photo
    { "photo.on.rectangle", 0xE413, false },                      // photo_library
    { "video", 0xE04B, false },                                   // videocam
    { "video.fill", 0xE04B, false },                              // videocam
    { "paperplane", 0xE163, false },                              // send
    { "paperplane.fill", 0xE163, false },                         // send
    { "gearshape", 0xE8B8, false },                               // settings
    { "gearshape.fill", 0xE8B8, false },                          // settings
    { "power", 0xE8AC, false },                                   // power_settings_new
    { "paintpalette", 0xE40A, false },                            // palette
    { "book", 0xE865, false },                                    // book
};

enum class Plate { circle, roundedSquare };

// A symbol built here instead of taken from the icon font: a filled plate and the text cut out of
// it.
struct Composed {
    Plate plate;
    std::string label;
};

// Compares the whole name, case included. The pointer refers to the static table, so it stays
// valid and must not be freed; null means the name is not a glyph symbol.
const GlyphSymbol* findGlyph(const std::string& name)
{
    for (const auto& symbol : glyphSymbols) {
        if (name == symbol.name)
            return &symbol;
    }
    return nullptr;
}

// "N.circle.fill" / "N.square.fill" with N in 0…50, and "number.circle.fill".
std::optional<Composed> findComposed(const std::string& name)
{
    if (name == "number.circle.fill")
        return Composed { Plate::circle, "#" };
    // At most two characters may stand before the first dot, which is enough for 50.
    // "100.circle.fill" has its dot at index 3 and is turned away before any parsing.
    auto dot = name.find('.');
    if (dot == std::string::npos || dot == 0 || dot > 2)
        return std::nullopt;
    std::string rest = name.substr(dot);
    if (rest != ".circle.fill" && rest != ".square.fill")
        return std::nullopt;
    int number = -1;
    // Parses just the characters before the dot and requires that they are used up: for
    // "3a.circle.fill" parsing stops at the "a", end falls short of the dot, and the name is
    // refused. "51.square.fill" parses but fails the range check.
    auto [end, error] = std::from_chars(name.data(), name.data() + dot, number);
    if (error != std::errc() || end != name.data() + dot || number < 0 || number > 50)
        return std::nullopt;
    if (dot == 2 && name[0] == '0')
        return std::nullopt; // "05.circle.fill" is not a name
    // The label is printed from the parsed number, so "12.square.fill" becomes a rounded square
    // with the label "12".
    return Composed { rest == ".circle.fill" ? Plate::circle : Plate::roundedSquare, std::to_string(number) };
}

// Encodes one code point for Pango, which takes UTF-8 text. The icon codepoints in the table fall
// in the three-byte branch: 0xE5CD becomes EE 97 8D. The caller must pass a valid code point,
// since surrogates and values past 0x10FFFF are not checked.
std::string utf8(char32_t c)
{
    std::string out;
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
    return out;
}

// Extra outline for the heavier weights, as a fraction of the em.
double outlineFraction(FontWeight weight)
{
    // The result is multiplied by the symbol's side and used as a stroke width: bold on a side of
    // 20 gives 0.7 points. Regular, medium and the lighter weights share the default and get no
    // stroke.
    switch (weight) {
    case FontWeight::semibold: return 0.02;
    case FontWeight::bold: return 0.035;
    case FontWeight::heavy: return 0.05;
    case FontWeight::black: return 0.065;
    default: return 0;
    }
}

// A layout of `text` in `family` at `em` points with no font fallback; null when a glyph is
// missing (it would otherwise draw as a box from another font).
PangoLayout* strictLayout(cairo_t* cr, const std::string& text, const char* family, double em, FontWeight weight)
{
    // The caller owns the returned layout and releases it with g_object_unref. It uses the shared
    // drawing context, so it should be drawn before a layout is made for another target.
    PangoLayout* layout = pango_layout_new(PangoText::drawingContext(cr));
    pango_layout_set_text(layout, text.c_str(), -1);
    PangoFontDescription* d = pango_font_description_new();
    pango_font_description_set_family(d, family);
    pango_font_description_set_absolute_size(d, em * PANGO_SCALE);
    pango_font_description_set_weight(d, static_cast<PangoWeight>(fontWeightNumber(weight)));
    pango_layout_set_font_description(layout, d);
    pango_font_description_free(d);
    PangoAttrList* attributes = pango_attr_list_new();
    // With fallback on, Pango would find the character in some other font, the unknown glyph count
    // would stay at 0, and a wrong picture could be drawn in place of the null result.
    pango_attr_list_insert(attributes, pango_attr_fallback_new(FALSE));
    pango_layout_set_attributes(layout, attributes);
    pango_attr_list_unref(attributes);
    // Counting unknown glyphs makes Pango lay the text out, so the font and attributes must be set
    // before this point.
    if (pango_layout_get_unknown_glyphs_count(layout) > 0) {
        g_object_unref(layout);
        return nullptr;
    }
    return layout;
}

// Draws the layout with its ink centred on (cx, cy), thickened by `outline` points.
void drawCentred(cairo_t* cr, PangoLayout* layout, double cx, double cy, double outline)
{
    PangoRectangle ink;
    pango_layout_get_extents(layout, &ink, nullptr);
    // The ink box is measured from the layout's top left corner, in Pango units. Centring on it,
    // not on the logical box, ignores side bearings and line height. With ink.x of 2 points, a
    // width of 10 and cx of 12, the layout starts at x = 5 and the ink spans 7 to 17.
    double x = cx - (ink.x + ink.width / 2.0) / PANGO_SCALE;
    double y = cy - (ink.y + ink.height / 2.0) / PANGO_SCALE;
    cairo_move_to(cr, x, y);
    // The glyphs are added as a path starting at the current point, not painted, because the same
    // outline has to be both stroked and filled.
    pango_cairo_layout_path(cr, layout);
    if (outline > 0) {
        cairo_set_line_width(cr, outline);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        // The stroke is centred on the outline, so an outline of 0.7 pushes the edge out by 0.35
        // on each side. The path is preserved for the fill below, which also clears it for the
        // next shape.
        cairo_stroke_preserve(cr);
    }
    cairo_fill(cr);
}

} // namespace

// True means that the name is known. Rendering can still return null, for instance when the icon
// font is not installed.
bool systemSymbolExists(const std::string& name) { return findGlyph(name) || findComposed(name); }

std::vector<std::string> systemSymbolTableNames()
{
    std::vector<std::string> names;
    for (const auto& symbol : glyphSymbols)
        names.emplace_back(symbol.name);
    return names;
}

double systemSymbolSide(double pointSize)
{
    // Zero marks an unusable size, and renderSystemSymbol tests for it before creating a surface.
    if (!std::isfinite(pointSize) || pointSize <= 0)
        return 0;
    // 17 points give 20.4, rounded to a side of 20; 0.3 points give 0.36, which rounds to 0 and is
    // raised to 1.
    return std::max(1.0, std::round(1.2 * pointSize));
}

Ref<CGImage> renderSystemSymbol(const std::string& name, double pointSize, FontWeight weight, double scale)
{
    const GlyphSymbol* glyph = findGlyph(name);
    // The table has precedence: the name is parsed as a composed symbol just when no row matches.
    // Past the check below, exactly one of glyph and composed is set.
    std::optional<Composed> composed = glyph ? std::nullopt : findComposed(name);
    double side = systemSymbolSide(pointSize);
    // Keeps the surface to at most 4096 pixels a side, and rejects bad sizes and scales before the
    // conversion to int.
    if ((!glyph && !composed) || side <= 0 || !std::isfinite(scale) || scale <= 0 || side * scale > 4096)
        return nullptr;
    // A partly covered pixel counts as a whole one, so 20 points at scale 1.52 (30.4) take 31
    // pixels. The small subtraction keeps a rounding error just above a whole number from adding a
    // pixel.
    int pixels = std::max(1, static_cast<int>(std::ceil(side * scale - 1e-6)));

    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixels, pixels);
    cairo_t* cr = cairo_create(surface);
    // From here on coordinates are in points, and a line width or radius is given the same way at
    // scale 1 and at scale 3.
    cairo_scale(cr, scale, scale);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    double centre = side / 2;
    double outline = outlineFraction(weight) * side;
    // Stays false when the layout is refused, so that a ring or plate without its content is not
    // returned as an image.
    bool drawn = false;

    if (glyph) {
        // The glyph shrinks to 0.6 of the side to leave room for the ring around it.
        double em = glyph->ringed ? side * 0.6 : side;
        // The glyph is requested in regular because the icon font has one weight; the requested
        // weight arrives through outline instead.
        if (PangoLayout* layout = strictLayout(cr, utf8(glyph->codepoint), symbolFontFamily, em, FontWeight::regular)) {
            drawCentred(cr, layout, centre, centre, outline);
            g_object_unref(layout);
            drawn = true;
        }
        if (drawn && glyph->ringed) {
            // At regular weight the ring is 0.08 of the side wide around a radius of 0.44, so it
            // covers 0.40 to 0.48 and stays inside the square. The outline is added so that the
            // ring thickens together with the glyph.
            cairo_set_line_width(cr, side * 0.08 + outline);
            cairo_arc(cr, centre, centre, side * 0.44, 0, 2 * std::numbers::pi);
            cairo_stroke(cr);
        }
    } else {
        if (composed->plate == Plate::circle) {
            cairo_arc(cr, centre, centre, side * 0.48, 0, 2 * std::numbers::pi);
        } else {
            double inset = side * 0.04, radius = side * 0.22, w = side - 2 * inset;
            // Starts a fresh path, so that no line leads into the first arc. Cairo's y axis points
            // down and the corners run clockwise from the top right; each arc call joins the
            // previous corner with a straight edge. For a side of 20 the inset is 0.8, the radius
            // 4.4 and w 18.4.
            cairo_new_sub_path(cr);
            cairo_arc(cr, inset + w - radius, inset + radius, radius, -std::numbers::pi / 2, 0);
            cairo_arc(cr, inset + w - radius, inset + w - radius, radius, 0, std::numbers::pi / 2);
            cairo_arc(cr, inset + radius, inset + w - radius, radius, std::numbers::pi / 2, std::numbers::pi);
            cairo_arc(cr, inset + radius, inset + radius, radius, std::numbers::pi, 3 * std::numbers::pi / 2);
            cairo_close_path(cr);
        }
        cairo_fill(cr);
        // Two digits need a smaller em to fit the plate: on a side of 20, "12" is set at 10
        // points, while "7" and "#" are set at 12.4.
        double em = composed->label.size() > 1 ? side * 0.5 : side * 0.62;
        // Relies on FontWeight being declared from light to heavy. Regular is raised to semibold,
        // while bold stays bold. The weight changes the label's font here and leaves the plate as
        // it is.
        FontWeight digitWeight = weight > FontWeight::semibold ? weight : FontWeight::semibold;
        if (PangoLayout* layout = strictLayout(cr, composed->label, systemFontFamily, em, digitWeight)) {
            // The label is cut out of the plate, so a tint shows the plate and not the digit.
            cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
            // No outline is passed because the system family is asked for the weight itself, and a
            // stroke would widen the cut as well.
            drawCentred(cr, layout, centre, centre, 0);
            g_object_unref(layout);
            drawn = true;
        }
    }
    cairo_destroy(cr);
    // The pixels are copied into the image, so the surface can be destroyed right after.
    Ref<CGImage> image = drawn ? PangoText::imageFromSurface(surface) : nullptr;
    cairo_surface_destroy(surface);
    return image;
}
