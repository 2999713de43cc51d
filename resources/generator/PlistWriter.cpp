/*
 * Builds an XML property list as plain text, one dictionary per section, in the order given.
 * Titles and items are escaped on the way out, while the list key is written as it stands and so
 * must hold no markup characters.
 */
#include "PlistWriter.h"

#include <fstream>

namespace {

std::string escaped(const std::string& text)
{
    std::string out;
    for (char c : text) {
        // Quotes can stay, as the text lands between tags and never in an attribute.
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
    return out;
}

} // namespace

bool writeCatalogue(const std::string& path, const std::string& listKey, const std::vector<CatalogueSection>& sections)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n<array>\n";
    for (const auto& section : sections) {
        out << "\t<dict>\n\t\t<key>Title</key>\n\t\t<string>" << escaped(section.title) << "</string>\n\t\t<key>" << listKey
            << "</key>\n\t\t<array>\n";
        for (const auto& item : section.items)
            out << "\t\t\t<string>" << escaped(item) << "</string>\n";
        out << "\t\t</array>\n\t</dict>\n";
    }
    out << "</array>\n</plist>\n";
    // Closing flushes the buffer, so a write that fails only then, on a full disk for instance,
    // still turns the result false.
    out.close();
    return static_cast<bool>(out);
}
