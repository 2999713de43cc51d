/*
 * Builds the emoji catalogue by filtering Unicode's emoji test data through the installed colour
 * font. The font file is located with fontconfig and opened with HarfBuzz before any line is read,
 * and a failure in either step ends the work without a result. Each group heading then starts a
 * section, and the fully-qualified sequences below it are added as UTF-8 if the font shapes them
 * into a single glyph. File order is kept for both sections and items.
 */
#include "EmojiCatalogue.h"

#include <fontconfig/fontconfig.h>
#include <hb.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

namespace {

// The file of the colour emoji font fontconfig answers for "Noto Color Emoji", if that is what
// it found.
std::optional<std::string> emojiFontFile()
{
    FcInit();
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("Noto Color Emoji"));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    std::optional<std::string> file;
    FcChar8* family = nullptr;
    FcChar8* path = nullptr;
    // Fontconfig answers with the nearest font when the wanted one is missing, so the family name
    // has to be compared before the file is accepted.
    if (match && FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch
        && std::string(reinterpret_cast<char*>(family)) == "Noto Color Emoji"
        && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch)
        file = reinterpret_cast<char*>(path);
    if (match)
        FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return file;
}

// Writes one code point as one to four bytes: the first byte tells the length and each later one
// carries six bits. U+1F600 takes the last branch and becomes F0 9F 98 80.
void appendUTF8(std::string& out, unsigned cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Holds one font and one buffer for the whole run, so the font is opened once and the buffer is
// reused for each sequence.
class Shaper {
public:
    explicit Shaper(const std::string& fontFile)
    {
        hb_blob_t* blob = hb_blob_create_from_file(fontFile.c_str());
        hb_face_t* face = hb_face_create(blob, 0);
        m_font = hb_font_create(face);
        // The font keeps its own reference to the face, and the face to the blob, so these local
        // ones can go.
        hb_face_destroy(face);
        hb_blob_destroy(blob);
        m_buffer = hb_buffer_create();
    }
    ~Shaper()
    {
        hb_buffer_destroy(m_buffer);
        hb_font_destroy(m_font);
    }
    // HarfBuzz does not return null for an unreadable file but an empty face, which shows by
    // having no glyphs.
    bool loaded() const { return hb_face_get_glyph_count(hb_font_get_face(m_font)) > 0; }

    // One glyph, and not the missing one.
    bool drawsAsOneGlyph(const std::vector<unsigned>& codePoints)
    {
        // Clears the previous sequence, whose glyphs would otherwise be counted too.
        hb_buffer_reset(m_buffer);
        hb_buffer_add_utf32(m_buffer, codePoints.data(), static_cast<int>(codePoints.size()), 0, -1);
        // Shaping needs a script and direction, which are derived here from the code points just
        // added.
        hb_buffer_guess_segment_properties(m_buffer);
        hb_shape(m_font, m_buffer, nullptr, 0);
        unsigned count = 0;
        hb_glyph_info_t* glyphs = hb_buffer_get_glyph_infos(m_buffer, &count);
        // After shaping, `codepoint` holds a glyph index, and 0 is the missing glyph. A joined
        // sequence the font does not know falls apart into several glyphs and fails the count.
        return count == 1 && glyphs[0].codepoint != 0;
    }

private:
    hb_font_t* m_font = nullptr;
    hb_buffer_t* m_buffer = nullptr;
};

} // namespace

std::optional<std::vector<CatalogueSection>> emojiSections(const std::string& testDataPath)
{
    std::ifstream in(testDataPath);
    if (!in) {
        std::fprintf(stderr, "tavik-assetgen: cannot read %s\n", testDataPath.c_str());
        return std::nullopt;
    }
    auto fontFile = emojiFontFile();
    if (!fontFile) {
        std::fprintf(stderr, "tavik-assetgen: the colour emoji font \"Noto Color Emoji\" is not installed\n");
        return std::nullopt;
    }
    Shaper shaper(*fontFile);
    if (!shaper.loaded()) {
        std::fprintf(stderr, "tavik-assetgen: cannot load %s\n", fontFile->c_str());
        return std::nullopt;
    }

    std::vector<CatalogueSection> sections;
    const std::string groupTag = "# group: ";
    std::string line;
    while (std::getline(in, line)) {
        // Tested before the '#' check below, since group headings are comment lines themselves.
        // Subgroup headings do not start with this tag and are skipped there.
        if (line.rfind(groupTag, 0) == 0) {
            sections.push_back({ line.substr(groupTag.size()), {} });
            continue;
        }
        // Entries ahead of the first group have no section to go into and are dropped.
        if (line.empty() || line[0] == '#' || sections.empty())
            continue;
        // "1F600 ; fully-qualified # 😀 E1.0 grinning face"
        auto semicolon = line.find(';');
        if (semicolon == std::string::npos)
            continue;
        auto hash = line.find('#', semicolon);
        // Cut off at the '#', so that only the status field is searched and not the emoji's name.
        // For the sample line it is " fully-qualified ".
        std::string status = line.substr(semicolon + 1, hash == std::string::npos ? std::string::npos : hash - semicolon - 1);
        // Neither "minimally-qualified" nor "unqualified" contains this text, so those variants of
        // an emoji do not appear as duplicates.
        if (status.find("fully-qualified") == std::string::npos)
            continue;
        std::istringstream points(line.substr(0, semicolon));
        std::vector<unsigned> codePoints;
        std::string hex;
        // A sequence such as "1F468 200D 1F469" gives three code points, which together make one
        // catalogue item.
        while (points >> hex)
            codePoints.push_back(static_cast<unsigned>(std::stoul(hex, nullptr, 16)));
        if (codePoints.empty() || !shaper.drawsAsOneGlyph(codePoints))
            continue;
        std::string emoji;
        for (unsigned cp : codePoints)
            appendUTF8(emoji, cp);
        sections.back().items.push_back(std::move(emoji));
    }
    // Groups in which no entry passed are removed only now, because a section is created before
    // its entries are known.
    std::erase_if(sections, [](const CatalogueSection& section) { return section.items.empty(); });
    return sections;
}
