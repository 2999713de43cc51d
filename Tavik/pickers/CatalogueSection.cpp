/*
 * Turns a section's title and strings into a dictionary or trace text, under a list key the caller
 * supplies.
 */
#include <Tavik/pickers/CatalogueSection.h>

namespace CatalogueSection {

PlistDictionary encode(const std::string& title, const char* listKey, const std::vector<std::string>& items)
{
    return { { "Title", title }, { listKey, PlistArray(items.begin(), items.end()) } };
}

std::string describe(const char* type, const std::string& title, const char* listKey, const std::vector<std::string>& items)
{
    std::string list;
    // Even an empty string adds its two quotes, so an empty list means only that no item came
    // before.
    for (const auto& item : items)
        list += (list.empty() ? "\"" : ", \"") + item + "\"";
    return std::string(type) + "(Title: \"" + title + "\", " + listKey + ": [" + list + "])";
}

} // namespace CatalogueSection
