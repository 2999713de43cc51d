#pragma once
// The emoji catalogue from the Unicode emoji test data (emoji-test.txt): its groups become the
// sections, in file order, with the fully-qualified emoji of each group that the colour emoji
// font draws as one glyph (a sequence the font lacks shapes into several glyphs, or into the
// missing glyph, and is left out). Groups left empty (the skin-tone components) are dropped.
#include "PlistWriter.h"

#include <optional>
#include <string>
#include <vector>

// Empty when the test data or the font cannot be read (the reason goes to standard error).
std::optional<std::vector<CatalogueSection>> emojiSections(const std::string& testDataPath);
