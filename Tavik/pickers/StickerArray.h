#pragma once
// One section of the sticker catalogue: its title and its sticker names in display order.
// Read from (and written back to) a dictionary with the keys "Title" and "Stickers"; both are
// required.
#include <Foundation/PropertyListDecoder.h>

#include <string>
#include <vector>

struct StickerArray {
    std::string Title;
    std::vector<std::string> Stickers;

    static StickerArray decode(PlistKeyedRecord& record);
    PlistDictionary encoded() const;
    friend bool operator==(const StickerArray&, const StickerArray&) = default;
};

// The debugging trace of a decoded catalogue: one line, every section with its names.
std::string describe(const std::vector<StickerArray>& sections);
