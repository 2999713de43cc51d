#pragma once
// Writes the catalogues' property lists: an array of sections, each a dictionary with a title
// and a list of strings, in the device's XML format.
#include <string>
#include <utility>
#include <vector>

struct CatalogueSection {
    std::string title;
    std::vector<std::string> items;
};

// listKey is the key of the item list ("Stickers", "Emojis"). False when the file cannot be
// written.
bool writeCatalogue(const std::string& path, const std::string& listKey, const std::vector<CatalogueSection>& sections);
