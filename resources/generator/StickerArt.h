#pragma once
// The bundled stickers: vector shapes drawn with Cairo into square PNGs with transparent
// surroundings, and with holes cut through them (the ring's middle, a face's eyes and mouth, a
// bubble's lettering), so that what lies under a hole shows through and takes the touch.
#include "PlistWriter.h"

#include <string>
#include <vector>

// The catalogue sections (the names are the file names without ".png").
std::vector<CatalogueSection> stickerSections();
// Draws every sticker into folder/NAME.png; false when one cannot be written.
bool drawStickers(const std::string& folder);

// Side of each sticker image in pixels.
inline constexpr int kStickerPixels = 300;
