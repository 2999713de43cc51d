#include <ImageIO/ImageOrientation.h>

#include <gtest/gtest.h>

using namespace imageio;

namespace {

// SOI, then one APP1 segment holding `exif` (from "Exif\0\0" on), then SOS.
std::vector<std::uint8_t> jpegWithApp1(const std::vector<std::uint8_t>& exif)
{
    std::vector<std::uint8_t> file { 0xFF, 0xD8, 0xFF, 0xE1 };
    std::size_t length = exif.size() + 2;
    file.push_back(std::uint8_t(length >> 8));
    file.push_back(std::uint8_t(length));
    file.insert(file.end(), exif.begin(), exif.end());
    file.insert(file.end(), { 0xFF, 0xDA, 0x00, 0x02 });
    return file;
}

// A little-endian TIFF block with two entries, the Orientation one second, as cameras write it.
std::vector<std::uint8_t> littleEndianExif(std::uint16_t orientation)
{
    return {
        'E', 'x', 'i', 'f', 0, 0,
        'I', 'I', 42, 0, 8, 0, 0, 0,
        2, 0,
        0x0F, 0x01, 2, 0, 4, 0, 0, 0, 'A', 'c', 'm', 0,                      // Make, ASCII
        0x12, 0x01, 3, 0, 1, 0, 0, 0, std::uint8_t(orientation), std::uint8_t(orientation >> 8), 0, 0,
        0, 0, 0, 0,
    };
}

} // namespace

TEST(ImageOrientation, WrittenSegmentReadsBackForEveryValue)
{
    for (std::uint32_t value = 1; value <= 8; ++value) {
        auto orientation = static_cast<CGImagePropertyOrientation>(value);
        auto segment = exifOrientationSegment(orientation);
        // Place it where a JPEG writer would: after SOI, before the scan.
        std::vector<std::uint8_t> file { 0xFF, 0xD8 };
        file.insert(file.end(), segment.begin(), segment.end());
        file.insert(file.end(), { 0xFF, 0xDA, 0x00, 0x02 });
        EXPECT_EQ(readJPEGOrientation(file), orientation) << value;
    }
}

TEST(ImageOrientation, ReadsCameraStyleLittleEndianTags)
{
    EXPECT_EQ(readJPEGOrientation(jpegWithApp1(littleEndianExif(8))), CGImagePropertyOrientation::Left);

    // An APP0 and padding fill bytes before the EXIF segment are stepped over.
    std::vector<std::uint8_t> file { 0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 'J', 'F', 0xFF, 0xFF };
    auto app1 = jpegWithApp1(littleEndianExif(3));
    file.insert(file.end(), app1.begin() + 2, app1.end());
    EXPECT_EQ(readJPEGOrientation(file), CGImagePropertyOrientation::Down);
}

TEST(ImageOrientation, DamagedOrMissingTagsReadAsAbsent)
{
    auto good = littleEndianExif(6);
    struct Case {
        std::vector<std::uint8_t> file;
        const char* why;
    };
    auto cutDirectory = good;
    cutDirectory.resize(good.size() - 10); // the Orientation entry runs past the segment
    auto badOrder = good;
    badOrder[6] = 'X';
    auto wholeFile = jpegWithApp1(good);
    std::vector<std::uint8_t> cutFile(wholeFile.begin(), wholeFile.begin() + 20);
    auto farDirectory = good;
    farDirectory[10] = 0xF0; // IFD0 offset past the end
    const Case cases[] = {
        { {}, "no bytes" },
        { { 0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x02 }, "no metadata before the scan" },
        { jpegWithApp1(littleEndianExif(0)), "value 0" },
        { jpegWithApp1(littleEndianExif(9)), "value 9" },
        { jpegWithApp1(cutDirectory), "directory cut short" },
        { jpegWithApp1(badOrder), "unknown byte order" },
        { jpegWithApp1(farDirectory), "directory offset outside the block" },
        { cutFile, "file cut inside the segment" },
        { { 0x89, 'P', 'N', 'G' }, "not a JPEG" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(readJPEGOrientation(c.file), std::nullopt);
    }
}
