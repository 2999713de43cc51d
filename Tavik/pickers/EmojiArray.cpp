/*
 * Maps one emoji section between its keyed record and its dictionary form, leaving the encoding
 * and trace text to CatalogueSection.
 */
#include <Tavik/pickers/EmojiArray.h>

#include <Tavik/pickers/CatalogueSection.h>

EmojiArray EmojiArray::decode(PlistKeyedRecord& record)
{
    EmojiArray section;
    section.Title = record.decodeString("Title");
    section.Emojis = record.decodeStringArray("Emojis");
    return section;
}

PlistDictionary EmojiArray::encoded() const
{
    return CatalogueSection::encode(Title, "Emojis", Emojis);
}

std::string describe(const std::vector<EmojiArray>& sections)
{
    std::string text = "[";
    // Text longer than the opening bracket means a section is already written, so a comma goes
    // first.
    for (const auto& section : sections)
        text += (text.size() > 1 ? ", " : "") + CatalogueSection::describe("EmojiArray", section.Title, "Emojis", section.Emojis);
    return text + "]";
}
