// tavik-prefsart OUTPUT_FOLDER: draws the settings bundle's header images with Cairo.
//
//   hero.png   the cover across the top of the home page: 390 x 190 points at 3x
//              (1170 x 570 pixels), a deep blue-to-violet diagonal with a camera lens of
//              soft rings set off centre and a few specks of light.
//   icon.png   the round icon: 84 x 84 points at 3x (252 x 252 pixels), a warm gradient
//              with the camera's white capture ring in the middle (the page clips it round).
//
// Both are opaque (RGB, no alpha channel): less to decode when the page opens.
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

constexpr int scale = 3;

bool write(cairo_surface_t* surface, const std::string& path)
{
    bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

bool drawHero(const std::string& path)
{
    const double w = 390, h = 190;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(w * scale), static_cast<int>(h * scale));
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);

    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, w, h);
    cairo_pattern_add_color_stop_rgb(sky, 0, 0.05, 0.16, 0.45);
    cairo_pattern_add_color_stop_rgb(sky, 1, 0.42, 0.16, 0.62);
    cairo_set_source(cr, sky);
    cairo_paint(cr);
    cairo_pattern_destroy(sky);

    // The lens: rings from a wide faint one to the bright inner glass.
    const double cx = w * 0.68, cy = h * 0.52;
    for (int i = 0; i < 6; ++i) {
        double r = 78 - i * 11;
        cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.05 + i * 0.035);
        cairo_set_line_width(cr, i == 0 ? 10 : 3);
        cairo_stroke(cr);
    }
    cairo_pattern_t* glass = cairo_pattern_create_radial(cx - 8, cy - 8, 2, cx, cy, 22);
    cairo_pattern_add_color_stop_rgba(glass, 0, 0.75, 0.85, 1, 0.9);
    cairo_pattern_add_color_stop_rgba(glass, 1, 0.2, 0.25, 0.6, 0.6);
    cairo_arc(cr, cx, cy, 22, 0, 2 * M_PI);
    cairo_set_source(cr, glass);
    cairo_fill(cr);
    cairo_pattern_destroy(glass);

    const double specks[][3] = { { 40, 30, 2.2 }, { 96, 150, 1.6 }, { 150, 58, 1.2 }, { 210, 22, 1.8 }, { 330, 170, 1.4 }, { 60, 110, 1.0 } };
    for (const auto& s : specks) {
        cairo_arc(cr, s[0], s[1], s[2], 0, 2 * M_PI);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.55);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    return write(surface, path);
}

bool drawIcon(const std::string& path)
{
    const double side = 84;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(side * scale), static_cast<int>(side * scale));
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    cairo_pattern_t* warm = cairo_pattern_create_linear(0, 0, side, side);
    cairo_pattern_add_color_stop_rgb(warm, 0, 1.0, 0.62, 0.18);
    cairo_pattern_add_color_stop_rgb(warm, 1, 0.93, 0.22, 0.36);
    cairo_set_source(cr, warm);
    cairo_paint(cr);
    cairo_pattern_destroy(warm);

    const double c = side / 2;
    cairo_arc(cr, c, c, 22, 0, 2 * M_PI);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 5);
    cairo_stroke(cr);
    cairo_arc(cr, c, c, 15, 0, 2 * M_PI);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
    cairo_fill(cr);
    cairo_destroy(cr);
    return write(surface, path);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: tavik-prefsart OUTPUT_FOLDER\n");
        return 2;
    }
    std::filesystem::path folder = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (!drawHero((folder / "hero.png").string()) || !drawIcon((folder / "icon.png").string())) {
        std::fprintf(stderr, "tavik-prefsart: could not write the images into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
