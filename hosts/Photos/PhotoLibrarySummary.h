#pragma once
// What the Albums screen shows of the photo library: how many items, how many of them videos,
// and the newest photo's file (a device path). Read from the library's index directly; an
// unreadable or empty library is an empty summary.
#include <optional>
#include <string>

struct PhotoLibrarySummary {
    int itemCount = 0;
    int videoCount = 0;
    std::optional<std::string> newestPhoto;

    static PhotoLibrarySummary read();
    // From the library listing's JSON text (Photos/PhotoLibraryListing.h).
    static PhotoLibrarySummary fromListing(const std::string& json);
};
