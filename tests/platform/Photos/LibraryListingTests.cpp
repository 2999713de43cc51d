// The library listing the simulator writes: one JSON object per asset, device paths, UTC dates.
#include <Photos/store/LibraryListing.h>

#include <gtest/gtest.h>

namespace {

using photos::AssetRecord;
using photos::MediaKind;

// Compares the listing and its dates as whole strings, from records filled by hand, so key order,
// spacing, commas and the final newline all count.
TEST(LibraryListing, ListsEveryAssetWithItsKindFileSizeDurationAndDate)
{
    AssetRecord photo;
    photo.kind = MediaKind::image;
    photo.fileName = "IMG_0001.JPG";
    photo.pixelWidth = 1170;
    photo.pixelHeight = 2532;
    // The quarter second has to survive as .250 in the text.
    photo.creationDate = 1700000000.25;
    AssetRecord video;
    video.kind = MediaKind::video;
    video.fileName = "IMG_0002.MOV";
    video.pixelWidth = 1080;
    video.pixelHeight = 1920;
    video.duration = 2.5;
    // Zero is a real date, the epoch, and is written out like any other.
    video.creationDate = 0;

    EXPECT_EQ(photos::libraryListingJSON({ photo, video }),
        "[\n"
        "  {\"kind\": \"image\", \"file\": \"/var/mobile/Media/DCIM/100APPLE/IMG_0001.JPG\", \"pixelSize\": [1170, 2532], "
        "\"duration\": 0, \"creationDate\": \"2023-11-14T22:13:20.250Z\"},\n"
        "  {\"kind\": \"video\", \"file\": \"/var/mobile/Media/DCIM/100APPLE/IMG_0002.MOV\", \"pixelSize\": [1080, 1920], "
        "\"duration\": 2.5, \"creationDate\": \"1970-01-01T00:00:00.000Z\"}\n"
        "]\n");
    EXPECT_EQ(photos::libraryListingJSON({}), "[]\n");
}

TEST(LibraryListing, DatesRoundToTheMillisecond)
{
    // 59.9996 s is 59999.6 ms, which rounds to 60000 ms and so to a full minute.
    EXPECT_EQ(photos::iso8601(59.9996), "1970-01-01T00:01:00.000Z") << "rounding carries into the seconds";
    // Before the epoch the second rounds down to -1 and leaves a positive 500 ms.
    EXPECT_EQ(photos::iso8601(-0.5), "1969-12-31T23:59:59.500Z");
}

} // namespace
