#pragma once
// What the two catalogues' section types share: the dictionary they write back and the text
// of the debugging trace.
#include <Foundation/PlistValue.h>

#include <string>
#include <vector>

namespace CatalogueSection {

PlistDictionary encode(const std::string& title, const char* listKey, const std::vector<std::string>& items);
// `Type(Title: "Shapes", Stickers: ["star", "ring"])`.
std::string describe(const char* type, const std::string& title, const char* listKey, const std::vector<std::string>& items);

} // namespace CatalogueSection
