/*
 * Makes fonts from a FontDescription, which decides how they measure, plus a name and an optional
 * text style. The factories settle the size and fill in the description; the constructor derives a
 * name when none is passed. A descriptor carries the description and the text style but not the
 * name, so a font rebuilt from its own descriptor has its name derived again: "Helvetica-Bold"
 * comes back as bold with the name "Helvetica", and isEqual tells the two apart.
 */
#include <UIKit/UIFont.h>

#include <UIKit/UIFontDescriptor.h>
#include <UIKit/text/FontLibrary.h>
#include <UIKit/text/TextStyle.h>

#include <cmath>
#include <cstdio>
#include <map>

namespace {

const char* systemFaceName(FontWeight weight, bool italic)
{
    switch (weight) {
    case FontWeight::ultraLight: return italic ? ".SFUI-UltralightItalic" : ".SFUI-Ultralight";
    case FontWeight::thin: return italic ? ".SFUI-ThinItalic" : ".SFUI-Thin";
    case FontWeight::light: return italic ? ".SFUI-LightItalic" : ".SFUI-Light";
    case FontWeight::regular: return italic ? ".SFUI-RegularItalic" : ".SFUI-Regular";
    case FontWeight::medium: return italic ? ".SFUI-MediumItalic" : ".SFUI-Medium";
    case FontWeight::semibold: return italic ? ".SFUI-SemiboldItalic" : ".SFUI-Semibold";
    case FontWeight::bold: return italic ? ".SFUI-BoldItalic" : ".SFUI-Bold";
    case FontWeight::heavy: return italic ? ".SFUI-HeavyItalic" : ".SFUI-Heavy";
    case FontWeight::black: return italic ? ".SFUI-BlackItalic" : ".SFUI-Black";
    }
    return ".SFUI-Regular";
}

double validSize(double pointSize)
{
    // The device treats a zero size as the system size; negative or non-finite sizes too.
    return std::isfinite(pointSize) && pointSize > 0 ? pointSize : UIFont::systemFontSize();
}

} // namespace

UIFont::UIFont(FontDescription description, std::string fontName, std::string textStyle)
    : m_description(std::move(description))
    , m_fontName(std::move(fontName))
    , m_textStyle(std::move(textStyle))
{
    // Reads the members, not the parameters, which have been moved from by now. A semibold system
    // font becomes ".SFUI-Semibold"; a named family gets the bare family name, with no face suffix
    // even when it is bold.
    if (m_fontName.empty())
        m_fontName = m_description.isSystem() ? systemFaceName(m_description.weight, m_description.italic) : m_description.family;
}

Ref<UIFont> UIFont::systemFontOfSize(double pointSize)
{
    return make<UIFont>(FontDescription::system(validSize(pointSize)));
}

Ref<UIFont> UIFont::systemFontOfSize(double pointSize, UIFontWeight weight)
{
    // The number is turned into a FontWeight here, and weight() converts back from that, so it
    // need not return the exact number passed in.
    return make<UIFont>(FontDescription::system(validSize(pointSize), fontWeightFromValue(weight)));
}

Ref<UIFont> UIFont::boldSystemFontOfSize(double pointSize)
{
    return systemFontOfSize(pointSize, UIFontWeightBold);
}

Ref<UIFont> UIFont::italicSystemFontOfSize(double pointSize)
{
    auto description = FontDescription::system(validSize(pointSize));
    description.italic = true;
    return make<UIFont>(description);
}

Ref<UIFont> UIFont::fontWithName(const std::string& name, double pointSize)
{
    if (name.empty())
        return nullptr;
    std::string family = name;
    FontWeight weight = FontWeight::regular;
    bool italic = false;
    // At most one entry can match, so the order is free: each suffix starts with its only hyphen,
    // and "Helvetica-BoldItalic" does not end in "-Italic".
    static const std::pair<const char*, std::pair<FontWeight, bool>> faces[] = {
        { "-BoldItalic", { FontWeight::bold, true } },
        { "-BoldOblique", { FontWeight::bold, true } },
        { "-Bold", { FontWeight::bold, false } },
        { "-Italic", { FontWeight::regular, true } },
        { "-Oblique", { FontWeight::regular, true } },
        { "-Light", { FontWeight::light, false } },
        { "-Regular", { FontWeight::regular, false } },
    };
    // The full name is tried first, so an installed family whose own name ends in "-Light" or the
    // like is not split. Otherwise "Helvetica-Bold" loses its last 5 of 14 characters, leaving
    // "Helvetica" with the bold weight.
    if (!resolvedFontFamily(name)) {
        for (const auto& [suffix, face] : faces) {
            std::string s = suffix;
            // The strict comparison keeps a name that is only a suffix, such as "-Bold", from
            // leaving an empty family.
            if (name.size() > s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0) {
                family = name.substr(0, name.size() - s.size());
                weight = face.first;
                italic = face.second;
                break;
            }
        }
    }
    // Checks the family left after the split; with no suffix found this is the full name again,
    // and the result is null.
    auto installed = resolvedFontFamily(family);
    if (!installed)
        return nullptr;
    // The description keeps the family as requested, not the installed one that serves it;
    // familyName() resolves that when asked. The full name goes in separately below, so fontName()
    // still returns "Helvetica-Bold".
    FontDescription description = FontDescription::named(family, validSize(pointSize));
    description.weight = weight;
    description.italic = italic;
    return make<UIFont>(description, name);
}

Ref<UIFont> UIFont::preferredFontForTextStyle(const UIFontTextStyle& style)
{
    return fontWithDescriptor(UIFontDescriptor::preferredFontDescriptorWithTextStyle(style), 0);
}

Ref<UIFont> UIFont::fontWithDescriptor(const Ref<UIFontDescriptor>& descriptor, double pointSize)
{
    // With no descriptor there is no size to keep, so a size of 0 ends up as the system size, 14.
    if (!descriptor)
        return systemFontOfSize(pointSize);
    FontDescription description = descriptor->fontDescription();
    // A negative or non-finite size also keeps the descriptor's own size, where the other
    // factories would fall back to 14.
    if (pointSize > 0 && std::isfinite(pointSize))
        description.pointSize = pointSize;
    return make<UIFont>(description, std::string {}, descriptor->textStyle());
}

Ref<UIFont> UIFont::fontWithSize(double pointSize) const
{
    // Weight, slant and text style carry over, but an invalid size gives 14, not the current size.
    // A named font keeps its name so that the face suffix survives; a system font passes an empty
    // one and the constructor derives it from the weight and slant.
    FontDescription description = m_description;
    description.pointSize = validSize(pointSize);
    return make<UIFont>(description, m_description.isSystem() ? std::string {} : m_fontName, m_textStyle);
}

std::string UIFont::familyName() const
{
    if (m_description.isSystem())
        return ".AppleSystemUIFont";
    // Falls back to the requested family when the lookup finds nothing, so the result is still a
    // usable label.
    return resolvedFontFamily(m_description.family).value_or(m_description.family);
}

// The font stores no metrics of its own; these are looked up from the description on each call, so
// they follow its size and face.
double UIFont::ascender() const { return fontMetrics(m_description).ascender; }
double UIFont::descender() const { return fontMetrics(m_description).descender; }
double UIFont::lineHeight() const { return fontMetrics(m_description).lineHeight; }
// The fonts here do not report a cap height; 70 % of the em is what the system font measures.
double UIFont::capHeight() const { return m_description.pointSize * 0.7; }
UIFontWeight UIFont::weight() const { return fontWeightValue(m_description.weight); }

Ref<UIFontDescriptor> UIFont::fontDescriptor() const
{
    return make<UIFontDescriptor>(m_description, m_textStyle);
}

bool UIFont::isEqual(const NSObject* other) const
{
    // A null or a non-font fails the cast and compares unequal. The text style is left out: a font
    // made for a style equals a plain one with the same description and name.
    auto* font = dynamic_cast<const UIFont*>(other);
    return font && font->m_description == m_description && font->m_fontName == m_fontName;
}

std::string UIFont::description() const
{
    char buffer[200];
    // Only two weights are printed: semibold and above read "bold", medium and below "normal". A
    // very long name is cut off at the end of the buffer, along with whatever follows it.
    std::snprintf(buffer, sizeof buffer, "<UIFont: %p> font-family: \"%s\"; font-weight: %s; font-size: %.2fpt",
        static_cast<const void*>(this), m_fontName.c_str(), m_description.weight >= FontWeight::semibold ? "bold" : "normal",
        m_description.pointSize);
    return buffer;
}

// --- Descriptors and metrics ---------------------------------------------------------------------

Ref<UIFontDescriptor> UIFontDescriptor::preferredFontDescriptorWithTextStyle(const UIFontTextStyle& style)
{
    // The canonical name of the style actually used is stored, so an unknown name is replaced by
    // the body style's and does not show up in textStyle().
    TextStyle textStyle = textStyleNamed(style).value_or(TextStyle::body);
    return make<UIFontDescriptor>(preferredFont(textStyle), nameOf(textStyle));
}

Ref<UIFontDescriptor> UIFontDescriptor::fontDescriptorWithSize(double pointSize) const
{
    FontDescription description = m_description;
    // An invalid size leaves the current one, the same rule as in fontWithDescriptor.
    if (pointSize > 0 && std::isfinite(pointSize))
        description.pointSize = pointSize;
    return make<UIFontDescriptor>(description, m_textStyle);
}

Ref<UIFontMetrics> UIFontMetrics::defaultMetrics()
{
    return make<UIFontMetrics>();
}

Ref<UIFontMetrics> UIFontMetrics::metricsForTextStyle(const UIFontTextStyle& style)
{
    return make<UIFontMetrics>(style);
}

Ref<UIFont> UIFontMetrics::scaledFontForFont(const Ref<UIFont>& font) const
{
    return font;
}

Ref<UIFont> UIFontMetrics::scaledFontForFont(const Ref<UIFont>& font, double maximumPointSize) const
{
    // The limit only ever shrinks: 20 pt with a maximum of 18 gives 18, while 16 pt comes back as
    // the same object. A maximum of 0 or less means no limit, and a null font is passed through.
    if (font && maximumPointSize > 0 && font->pointSize() > maximumPointSize)
        return font->fontWithSize(maximumPointSize);
    return font;
}
