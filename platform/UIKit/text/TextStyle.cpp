/*
 * Keeps one constant table of text styles and looks it up in both directions: from a style to its
 * font or name, and from a name back to the style. The two directions treat a miss differently: an
 * unlisted style falls back to body, an unknown name gives no style.
 */
#include "TextStyle.h"

namespace {

struct StyleEntry {
    TextStyle style;
    const char* name;
    double pointSize;
    FontWeight weight;
};
// The rows may be searched in any order, but entry() relies on body being at index 6. The names
// are literals, so the pointers nameOf() returns stay valid for the whole run.
constexpr StyleEntry styles[] = {
    { TextStyle::largeTitle, "UICTFontTextStyleTitle0", 34, FontWeight::regular },
    { TextStyle::title1, "UICTFontTextStyleTitle1", 28, FontWeight::regular },
    { TextStyle::title2, "UICTFontTextStyleTitle2", 22, FontWeight::regular },
    { TextStyle::title3, "UICTFontTextStyleTitle3", 20, FontWeight::regular },
    { TextStyle::headline, "UICTFontTextStyleHeadline", 17, FontWeight::semibold },
    { TextStyle::subheadline, "UICTFontTextStyleSubhead", 15, FontWeight::regular },
    { TextStyle::body, "UICTFontTextStyleBody", 17, FontWeight::regular },
    { TextStyle::callout, "UICTFontTextStyleCallout", 16, FontWeight::regular },
    { TextStyle::footnote, "UICTFontTextStyleFootnote", 13, FontWeight::regular },
    { TextStyle::caption1, "UICTFontTextStyleCaption1", 12, FontWeight::regular },
    { TextStyle::caption2, "UICTFontTextStyleCaption2", 11, FontWeight::regular },
};

const StyleEntry& entry(TextStyle style)
{
    for (const auto& e : styles) {
        if (e.style == style)
            return e;
    }
    return styles[6];
}

} // namespace

FontDescription preferredFont(TextStyle style)
{
    const StyleEntry& e = entry(style);
    return FontDescription::system(e.pointSize, e.weight);
}

// The comparison is exact, case included.
std::optional<TextStyle> textStyleNamed(std::string_view name)
{
    for (const auto& e : styles) {
        if (name == e.name)
            return e.style;
    }
    return std::nullopt;
}

const char* nameOf(TextStyle style) { return entry(style).name; }
