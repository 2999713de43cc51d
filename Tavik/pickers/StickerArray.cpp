/*
 * Converts a catalogue section to and from its dictionary under the same two keys, and joins
 * sections into one bracketed line of text.
 */
#include <Tavik/pickers/StickerArray.h>

#include <Tavik/pickers/CatalogueSection.h>

StickerArray StickerArray::decode(PlistKeyedRecord& record)
{
    StickerArray section;
    section.Title = record.decodeString("Title");
    section.Stickers = record.decodeStringArray("Stickers");
    return section;
}

PlistDictionary StickerArray::encoded() const
{
    return CatalogueSection::encode(Title, "Stickers", Stickers);
}

std::string describe(const std::vector<StickerArray>& sections)
{
    std::string text = "[";
    // The length is 1 while only the bracket is there, so the first section gets no comma; an
    // empty list gives [].
    for (const auto& section : sections)
        text += (text.size() > 1 ? ", " : "") + CatalogueSection::describe("StickerArray", section.Title, "Stickers", section.Stickers);
    return text + "]";
}
