/*
 * Decides which installed family serves a font name, and reads vertical metrics from Pango. A name
 * goes through a fixed table of choices, then the installed families, then fontconfig's
 * substitution list, and the first step that yields an installed family wins. The installed list,
 * the generic tail and the answers already given sit in function-local statics, so a font
 * installed after the first lookup is not noticed until the process restarts.
 */
#include "FontLibrary.h"

#include "PangoText.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <vector>

namespace {

std::string lowercase(std::string text)
{
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which
    // the bytes of non-ASCII UTF-8 names would be where char is signed.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Installed families, keyed by lower-case name.
const std::map<std::string, std::string>& installedFamilies()
{
    static const std::map<std::string, std::string> families = [] {
        std::map<std::string, std::string> result;
        FcPattern* pattern = FcPatternCreate();
        FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
        FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
        for (int i = 0; fonts && i < fonts->nfont; ++i) {
            FcChar8* family = nullptr;
            // One font can carry several family names, so n runs until fontconfig has no more.
            // emplace keeps the first spelling found for a key, and the strings are copied because
            // the font set that owns them is destroyed below.
            for (int n = 0; FcPatternGetString(fonts->fonts[i], FC_FAMILY, n, &family) == FcResultMatch; ++n)
                result.emplace(lowercase(reinterpret_cast<const char*>(family)), reinterpret_cast<const char*>(family));
        }
        if (fonts)
            FcFontSetDestroy(fonts);
        FcObjectSetDestroy(objects);
        FcPatternDestroy(pattern);
        return result;
    }();
    return families;
}

// The families fontconfig's substitution rules list for a name, in order.
std::vector<std::string> substitutedFamilies(const std::string& name)
{
    std::vector<std::string> families;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcChar8* family = nullptr;
    for (int n = 0; FcPatternGetString(pattern, FC_FAMILY, n, &family) == FcResultMatch; ++n)
        families.emplace_back(reinterpret_cast<const char*>(family));
    FcPatternDestroy(pattern);
    return families;
}

// What every name without rules of its own is followed by: the generic family's stand-ins.
const std::vector<std::string>& genericTail()
{
    static const std::vector<std::string> tail = [] {
        // No rule mentions this name, so whatever follows it in the list is the generic fallback.
        // The first entry is the name itself and is dropped.
        std::vector<std::string> families = substitutedFamilies("tavik-family-without-rules");
        if (!families.empty())
            families.erase(families.begin());
        return families;
    }();
    return tail;
}

} // namespace

const char* chosenFontFamily(const std::string& name)
{
    // The device's sans-serif faces, set in the metric twin the project installs, whatever
    // other twins (URW's Nimbus Sans, for one) fontconfig would prefer on a given machine.
    static const std::map<std::string, const char*, std::less<>> chosen {
        { "arial", "Liberation Sans" },
        { "helvetica", "Liberation Sans" },
        { "helvetica neue", "Liberation Sans" },
    };
    auto found = chosen.find(lowercase(name));
    return found == chosen.end() ? nullptr : found->second;
}

std::optional<std::string> resolvedFontFamily(const std::string& name)
{
    if (name.empty())
        return std::nullopt;
    static std::map<std::string, std::optional<std::string>> cache;
    std::string key = lowercase(name);
    // Absent results are cached as well, so an unknown name costs one substitution run.
    if (auto cached = cache.find(key); cached != cache.end())
        return cached->second;

    const auto& installed = installedFamilies();
    std::optional<std::string> result;
    // A choice that is not installed is passed over, and the name itself is tried next.
    if (const char* chosen = chosenFontFamily(name); chosen && installed.count(lowercase(chosen))) {
        result = chosen;
    } else if (auto found = installed.find(key); found != installed.end()) {
        result = found->second;
    } else {
        // Aliases (metric twins) come between the name and the generic tail every name gets;
        // a name with only the tail is not a font here.
        std::vector<std::string> families = substitutedFamilies(name);
        const auto& tail = genericTail();
        std::size_t end = families.size();
        // Finds where the generic tail starts. With families [Foo, Twin, A, B] and tail [A, B],
        // the match is at i = 2, so Foo and Twin are looked up and A and B are not. If the tail is
        // not found, the whole list is looked up.
        for (std::size_t i = 0; !tail.empty() && i + tail.size() <= families.size(); ++i) {
            if (std::equal(tail.begin(), tail.end(), families.begin() + i)) {
                end = i;
                break;
            }
        }
        for (std::size_t i = 0; i < end && !result; ++i) {
            if (auto found = installed.find(lowercase(families[i])); found != installed.end())
                result = found->second;
        }
    }
    cache.emplace(key, result);
    return result;
}

FontMetrics fontMetrics(const FontDescription& font)
{
    PangoFontMetrics* metrics = pango_context_get_metrics(PangoText::measuringContext(),
        PangoText::description(font), pango_language_from_string("en"));
    FontMetrics result;
    result.ascender = double(pango_font_metrics_get_ascent(metrics)) / PANGO_SCALE;
    // Pango reports the descent as a positive distance, hence the sign change: ascent 15 and
    // descent 4 give descender -4 and lineHeight 19.
    result.descender = -double(pango_font_metrics_get_descent(metrics)) / PANGO_SCALE;
    result.lineHeight = result.ascender - result.descender;
    pango_font_metrics_unref(metrics);
    return result;
}
