#pragma once
// One section of the emoji catalogue: its title and its emoji strings in display order. Read
// from (and written back to) a dictionary with the keys "Title" and "Emojis"; both required.
#include <Foundation/PropertyListDecoder.h>

#include <string>
#include <vector>

struct EmojiArray {
    std::string Title;
    std::vector<std::string> Emojis;

    static EmojiArray decode(PlistKeyedRecord& record);
    PlistDictionary encoded() const;
    friend bool operator==(const EmojiArray&, const EmojiArray&) = default;
};

std::string describe(const std::vector<EmojiArray>& sections);
