/*
 * Draws a fixed set of stickers with Cairo and lists them by section. One static table pairs each
 * name with a drawing function; the section list and the PNG writer both walk it, so listed names
 * and written files stay in step. A drawing builds a path in a 100 by 100 space, fills it with a
 * white edge and then clears any holes. That order matters, because a fill made after a hole would
 * paint over it.
 */
#include "StickerArt.h"

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>

namespace {

// Drawing space: a 100 x 100 square, scaled to the image.
using Art = std::function<void(cairo_t*)>;

void rgb(cairo_t* cr, unsigned hex, double alpha = 1)
{
    // Splits 0xRRGGBB into channels from 0 to 1: 0xFFC83D gives 1.0, 200/255 = 0.78 and 61/255 =
    // 0.24.
    cairo_set_source_rgba(cr, ((hex >> 16) & 0xFF) / 255.0, ((hex >> 8) & 0xFF) / 255.0, (hex & 0xFF) / 255.0, alpha);
}

// Fills the current path with a colour and a white sticker edge.
void fillWithEdge(cairo_t* cr, unsigned hex)
{
    // The stroke is centred on the path, so the fill hides its inner 2.5 units and the outer 2.5
    // remain as the edge. The stroke must preserve the path for the fill, which then uses it up.
    rgb(cr, 0xFFFFFF);
    cairo_set_line_width(cr, 5);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke_preserve(cr);
    rgb(cr, hex);
    cairo_fill(cr);
}

// Punches the current path out of what is drawn: fully transparent there.
void punch(cairo_t* cr)
{
    // Without the restore, everything drawn later would erase too. The path is not part of the
    // saved state, so the fill still leaves it empty for the next shape.
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_fill(cr);
    cairo_restore(cr);
}

void starPath(cairo_t* cr, double cx, double cy, double outer, double inner, int points)
{
    for (int i = 0; i < points * 2; ++i) {
        double r = i % 2 ? inner : outer;
        // Starts at the top, since y grows downwards, and turns half a point per step: with 5
        // points, 36 degrees for each of 10 corners, outer and inner in turn.
        double a = -M_PI / 2 + i * M_PI / points;
        if (i == 0)
            cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
        else
            cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    cairo_close_path(cr);
}

void heartPath(cairo_t* cr)
{
    // Runs from the bottom tip up the left side to the notch at (50, 32) and back down the right;
    // the control points mirror each other about x = 50.
    cairo_move_to(cr, 50, 88);
    cairo_curve_to(cr, 10, 60, 6, 36, 18, 24);
    cairo_curve_to(cr, 30, 12, 46, 18, 50, 32);
    cairo_curve_to(cr, 54, 18, 70, 12, 82, 24);
    cairo_curve_to(cr, 94, 36, 90, 60, 50, 88);
    cairo_close_path(cr);
}

void face(cairo_t* cr, unsigned colour, const std::function<void(cairo_t*)>& features)
{
    cairo_arc(cr, 50, 50, 42, 0, 2 * M_PI);
    fillWithEdge(cr, colour);
    features(cr);
}

void eyes(cairo_t* cr, bool wink)
{
    cairo_arc(cr, 35, 40, 6, 0, 2 * M_PI);
    punch(cr);
    if (wink) {
        // The closed eye is a 14 x 4 slot centred on (65, 40), the same centre as the open one.
        cairo_rectangle(cr, 58, 38, 14, 4);
    } else {
        cairo_arc(cr, 65, 40, 6, 0, 2 * M_PI);
    }
    punch(cr);
}

void bubble(cairo_t* cr, unsigned colour, const char* word)
{
    cairo_new_path(cr);
    double x = 8, y = 16, w = 84, h = 56, r = 14;
    // Cairo joins each arc to the point before it with a straight line, so the corner arcs also
    // produce the sides.
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    // The tail leaves the bottom edge (y = 72) at x = 40, drops to (24, 90) and returns at x = 28.
    cairo_line_to(cr, 40, y + h);
    cairo_line_to(cr, 24, 90);
    cairo_line_to(cr, 28, y + h);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
    fillWithEdge(cr, colour);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 26);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, word, &extents);
    // Centres the inked box of the word on (50, 44). The bearings are the offset from the text
    // origin to that box, so they are subtracted to place the ink rather than the origin.
    cairo_move_to(cr, 50 - extents.width / 2 - extents.x_bearing, y + h / 2 - extents.height / 2 - extents.y_bearing);
    cairo_text_path(cr, word);
    punch(cr);
}

// Built on the first call and shared afterwards. Table order is the order of the output, and names
// must be unique across sections because all the images go into one folder.
const std::vector<std::pair<std::string, std::vector<std::pair<std::string, Art>>>>& catalogue()
{
    static const std::vector<std::pair<std::string, std::vector<std::pair<std::string, Art>>>> sections = {
        { "Shapes", {
            { "star", [](cairo_t* cr) { starPath(cr, 50, 54, 44, 19, 5); fillWithEdge(cr, 0xFFC83D); } },
            { "heart", [](cairo_t* cr) { heartPath(cr); fillWithEdge(cr, 0xFF3B5C); } },
            { "ring", [](cairo_t* cr) {
                cairo_arc(cr, 50, 50, 42, 0, 2 * M_PI);
                fillWithEdge(cr, 0x3D8BFF);
                cairo_arc(cr, 50, 50, 24, 0, 2 * M_PI);
                punch(cr);
            } },
            { "bolt", [](cairo_t* cr) {
                cairo_move_to(cr, 58, 6); cairo_line_to(cr, 20, 56); cairo_line_to(cr, 46, 56);
                cairo_line_to(cr, 38, 94); cairo_line_to(cr, 80, 40); cairo_line_to(cr, 54, 40);
                cairo_close_path(cr);
                fillWithEdge(cr, 0xFFE14D);
            } },
            { "moon", [](cairo_t* cr) {
                cairo_arc(cr, 50, 50, 40, 0, 2 * M_PI);
                fillWithEdge(cr, 0xF2E6B8);
                // The cleared circle reaches past the disc at the upper right, so it removes the
                // white edge there as well and leaves a crescent.
                cairo_arc(cr, 68, 38, 32, 0, 2 * M_PI);
                punch(cr);
            } },
            { "flower", [](cairo_t* cr) {
                for (int i = 0; i < 6; ++i) {
                    double a = i * M_PI / 3;
                    // Starts each petal afresh; otherwise a line would join it to the one before
                    // and be stroked with the edge.
                    cairo_new_sub_path(cr);
                    cairo_arc(cr, 50 + 26 * std::cos(a), 50 + 26 * std::sin(a), 18, 0, 2 * M_PI);
                }
                fillWithEdge(cr, 0xC86BFA);
                // The petals leave a gap about 10 units in radius at the middle; a hole of 11
                // swallows it with its uneven rim.
                cairo_arc(cr, 50, 50, 11, 0, 2 * M_PI);
                punch(cr);
            } },
        } },
        { "Faces", {
            { "smile", [](cairo_t* cr) { face(cr, 0xFFD23F, [](cairo_t* cr) {
                eyes(cr, false);
                cairo_arc(cr, 50, 56, 22, 0.15 * M_PI, 0.85 * M_PI);
                // Goes back along the inner radius in the opposite direction, closing a band 8
                // units thick. A plain arc would take the long way round, over the top.
                cairo_arc_negative(cr, 50, 56, 14, 0.85 * M_PI, 0.15 * M_PI);
                cairo_close_path(cr);
                punch(cr);
            }); } },
            { "wink", [](cairo_t* cr) { face(cr, 0xFF9F3F, [](cairo_t* cr) {
                eyes(cr, true);
                cairo_rectangle(cr, 34, 64, 32, 6);
                punch(cr);
            }); } },
            { "surprised", [](cairo_t* cr) { face(cr, 0x7BD88F, [](cairo_t* cr) {
                eyes(cr, false);
                cairo_arc(cr, 50, 68, 9, 0, 2 * M_PI);
                punch(cr);
            }); } },
        } },
        { "Bubbles", {
            { "wow", [](cairo_t* cr) { bubble(cr, 0xFF4FA3, "WOW"); } },
            { "lol", [](cairo_t* cr) { bubble(cr, 0x29C4A9, "LOL"); } },
            { "yay", [](cairo_t* cr) { bubble(cr, 0x6C63FF, "YAY"); } },
        } },
    };
    return sections;
}

} // namespace

std::vector<CatalogueSection> stickerSections()
{
    std::vector<CatalogueSection> sections;
    for (const auto& [title, stickers] : catalogue()) {
        CatalogueSection section { title, {} };
        for (const auto& sticker : stickers)
            section.items.push_back(sticker.first);
        sections.push_back(std::move(section));
    }
    return sections;
}

bool drawStickers(const std::string& folder)
{
    for (const auto& [title, stickers] : catalogue()) {
        for (const auto& [name, art] : stickers) {
            // A new ARGB surface starts fully transparent, which is what leaves the surroundings
            // of a sticker clear.
            cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kStickerPixels, kStickerPixels);
            cairo_t* cr = cairo_create(surface);
            cairo_scale(cr, kStickerPixels / 100.0, kStickerPixels / 100.0);
            art(cr);
            cairo_destroy(cr);
            std::string path = folder + "/" + name + ".png";
            bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
            cairo_surface_destroy(surface);
            // The surface is already released here, on success and failure alike. The first
            // failure ends the run, and images written before it stay in the folder.
            if (!ok) {
                std::fprintf(stderr, "tavik-assetgen: cannot write %s\n", path.c_str());
                return false;
            }
        }
    }
    return true;
}
