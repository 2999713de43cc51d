// tavik-assetgen OUTPUT_FOLDER: draws the extension's bundled images with Cairo.
//
//   focus.png   the focus mark shown where a tap focuses: a 75 x 75 point square outline in
//               the camera-yellow, with short ticks at the middle of each side, drawn at 3x
//               (225 x 225 pixels) on a transparent background.
#include <cairo.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

bool drawFocusMark(const std::string& path)
{
    const int scale = 3;
    const double side = 75;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(side * scale), static_cast<int>(side * scale));
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    cairo_set_source_rgba(cr, 1.0, 0.8, 0.0, 1.0);
    cairo_set_line_width(cr, 1.5);
    const double inset = 1.5;
    cairo_rectangle(cr, inset, inset, side - 2 * inset, side - 2 * inset);
    cairo_stroke(cr);
    const double tick = 7;
    const double mid = side / 2;
    cairo_move_to(cr, mid, inset);
    cairo_line_to(cr, mid, inset + tick);
    cairo_move_to(cr, mid, side - inset);
    cairo_line_to(cr, mid, side - inset - tick);
    cairo_move_to(cr, inset, mid);
    cairo_line_to(cr, inset + tick, mid);
    cairo_move_to(cr, side - inset, mid);
    cairo_line_to(cr, side - inset - tick, mid);
    cairo_stroke(cr);
    cairo_destroy(cr);
    bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: tavik-assetgen OUTPUT_FOLDER\n");
        return 2;
    }
    std::filesystem::path folder = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (!drawFocusMark((folder / "focus.png").string())) {
        std::fprintf(stderr, "tavik-assetgen: cannot write %s\n", (folder / "focus.png").c_str());
        return 1;
    }
    return 0;
}
