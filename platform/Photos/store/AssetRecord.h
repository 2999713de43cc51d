#pragma once
// One row of the library index: an asset and the file that holds it.
#include <Photos/store/MediaProbe.h>

#include <cstdint>
#include <string>

namespace photos {

struct AssetRecord {
    std::int64_t id = 0;           // the row id; 0 until stored
    std::string localIdentifier;   // "<UUID>/L0/001", unique in the library
    MediaKind kind = MediaKind::image;
    std::string fileName;          // "IMG_0001.JPG", inside the library's DCIM folder
    long pixelWidth = 0;           // pixels, as displayed
    long pixelHeight = 0;
    double duration = 0;           // seconds; 0 for images
    double creationDate = 0;       // seconds since 1970-01-01 00:00:00 UTC
    std::int64_t addedOrder = 0;   // 1, 2, 3... in the order assets were committed; 0 until stored
};

} // namespace photos
