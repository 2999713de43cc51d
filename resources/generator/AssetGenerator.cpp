// tavik-assetgen OUTPUT_FOLDER EMOJI_TEST_DATA: draws the extension's bundled images with Cairo
// and writes its catalogues.
//
//   focus.png   the focus mark shown where a tap focuses: a thin 35 x 35 point square outline
//               in the camera-yellow with heavier ticks at its corners, drawn at 3x
//               (105 x 105 pixels) on a transparent background.
//   Stickers/   the sticker images (StickerArt.h), and Stickers.plist their catalogue.
//   Emoji.plist the emoji catalogue made from the Unicode emoji test data (EmojiCatalogue.h).
#include "EmojiCatalogue.h"
#include "StickerArt.h"

#include <cairo.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

bool drawFocusMark(const std::string& path)
{
    const int scale = 3;
    const double side = 35;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(side * scale), static_cast<int>(side * scale));
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    cairo_set_source_rgba(cr, 1.0, 0.8, 0.0, 1.0);

    // The thin square.
    const double inset = 1;
    cairo_set_line_width(cr, 1);
    cairo_rectangle(cr, inset, inset, side - 2 * inset, side - 2 * inset);
    cairo_stroke(cr);

    // Heavier ticks along both edges at each corner.
    const double tick = 6;
    const double far = side - inset;
    cairo_set_line_width(cr, 2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
    const double corners[4][4] = {
        { inset, inset, 1, 1 }, { far, inset, -1, 1 }, { inset, far, 1, -1 }, { far, far, -1, -1 },
    };
    for (const auto& c : corners) {
        cairo_move_to(cr, c[0] + c[2] * tick, c[1]);
        cairo_line_to(cr, c[0], c[1]);
        cairo_line_to(cr, c[0], c[1] + c[3] * tick);
    }
    cairo_stroke(cr);

    cairo_destroy(cr);
    bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: tavik-assetgen OUTPUT_FOLDER EMOJI_TEST_DATA\n");
        return 2;
    }
    std::filesystem::path folder = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (!drawFocusMark((folder / "focus.png").string())) {
        std::fprintf(stderr, "tavik-assetgen: cannot write %s\n", (folder / "focus.png").c_str());
        return 1;
    }
    std::filesystem::create_directories(folder / "Stickers", ec);
    if (!drawStickers((folder / "Stickers").string()))
        return 1;
    if (!writeCatalogue((folder / "Stickers.plist").string(), "Stickers", stickerSections())) {
        std::fprintf(stderr, "tavik-assetgen: cannot write Stickers.plist\n");
        return 1;
    }
    auto emoji = emojiSections(argv[2]);
    if (!emoji)
        return 1;
    if (!writeCatalogue((folder / "Emoji.plist").string(), "Emojis", *emoji)) {
        std::fprintf(stderr, "tavik-assetgen: cannot write Emoji.plist\n");
        return 1;
    }
    return 0;
}
