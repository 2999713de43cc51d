#pragma once
// The device's preferred text styles at the default content size: their point sizes and
// weights (body 17, headline 17 semibold, footnote 13, …), in the system font.
#include <UIKit/text/FontDescription.h>

#include <optional>
#include <string_view>

enum class TextStyle { largeTitle, title1, title2, title3, headline, subheadline, body, callout, footnote, caption1, caption2 };

FontDescription preferredFont(TextStyle);
// The style named by the device's constant string ("UICTFontTextStyleFootnote"); absent for
// any other string.
std::optional<TextStyle> textStyleNamed(std::string_view name);
const char* nameOf(TextStyle);
