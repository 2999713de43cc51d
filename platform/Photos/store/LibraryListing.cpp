/*
 * Builds the JSON text by hand, one object per asset in the order given. Strings pass through
 * quoted() and durations through number(), which keep the output valid JSON whatever the record
 * holds.
 */
#include <Photos/store/LibraryListing.h>

#include <Photos/store/PhotoStore.h>

#include <cmath>
#include <cstdio>
#include <ctime>

namespace photos {

namespace {

std::string quoted(const std::string& text)
{
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

std::string number(double value)
{
    char text[32];
    // 17 significant digits bring a double back exactly; JSON has no NaN or infinity, so those
    // become 0.
    std::snprintf(text, sizeof text, "%.17g", std::isfinite(value) ? value : 0.0);
    return text;
}

} // namespace

std::string iso8601(double secondsSince1970)
{
    // Rounding down keeps the fraction positive before 1970: -0.5 gives -1 and 500 ms, hence
    // 23:59:59.500.
    const double whole = std::floor(secondsSince1970);
    long millis = std::lround((secondsSince1970 - whole) * 1000.0);
    std::time_t seconds = std::time_t(whole);
    // Rounding can fill the second: 1.9996 gives 1000 ms, carried over to 2.000.
    if (millis == 1000) {
        millis = 0;
        ++seconds;
    }
    std::tm utc {};
    gmtime_r(&seconds, &utc);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03ldZ", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
        utc.tm_hour, utc.tm_min, utc.tm_sec, millis);
    return text;
}

std::string libraryListingJSON(const std::vector<AssetRecord>& assets)
{
    std::string out = "[";
    for (std::size_t i = 0; i < assets.size(); ++i) {
        const AssetRecord& a = assets[i];
        out += i ? ",\n  " : "\n  ";
        out += "{\"kind\": " + quoted(a.kind == MediaKind::video ? "video" : "image");
        out += ", \"file\": " + quoted(PhotoStore::deviceFile(a));
        out += ", \"pixelSize\": [" + std::to_string(a.pixelWidth) + ", " + std::to_string(a.pixelHeight) + "]";
        out += ", \"duration\": " + number(a.duration);
        out += ", \"creationDate\": " + quoted(iso8601(a.creationDate)) + "}";
    }
    out += assets.empty() ? "]\n" : "\n]\n";
    return out;
}

} // namespace photos
