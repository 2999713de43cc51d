#pragma once
// The library as the simulator's `library FILE.json` command writes it: a JSON array, one
// object per asset in added order:
//   {"kind": "image" | "video", "file": "/var/mobile/Media/DCIM/100APPLE/IMG_0001.JPG",
//    "pixelSize": [width, height], "duration": seconds,
//    "creationDate": "2024-05-01T12:00:00.000Z"}   (UTC, milliseconds)
#include <Photos/store/AssetRecord.h>

#include <string>
#include <vector>

namespace photos {

std::string libraryListingJSON(const std::vector<AssetRecord>& assets);
// "YYYY-MM-DDTHH:MM:SS.mmmZ" for seconds since 1970.
std::string iso8601(double secondsSince1970);

} // namespace photos
