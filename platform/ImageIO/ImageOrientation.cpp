/*
 * Finds the orientation tag of a JPEG without decoding the picture, and builds the segment that
 * carries such a tag. Reading has two stages: a walk over the marker segments up to the first
 * scan, then a search of the first directory in the TIFF block of the EXIF segment. Both stages
 * check offsets taken from the file before using them and answer with no value when something does
 * not fit. Writing fills the value and the length into a fixed byte template.
 */
#include <ImageIO/ImageOrientation.h>

#include <cstring>

namespace imageio {

namespace {

constexpr std::uint8_t markerSOI = 0xD8;
constexpr std::uint8_t markerEOI = 0xD9;
constexpr std::uint8_t markerSOS = 0xDA;
constexpr std::uint8_t markerAPP1 = 0xE1;
constexpr std::uint16_t tagOrientation = 0x0112;
constexpr std::uint16_t typeShort = 3;
constexpr std::uint16_t typeLong = 4;
constexpr char exifHeader[6] = { 'E', 'x', 'i', 'f', 0, 0 };

// Bounds-checked reads from a TIFF block in its own byte order.
class TiffReader {
public:
    TiffReader(std::span<const std::uint8_t> bytes, bool bigEndian)
        : m_bytes(bytes)
        , m_bigEndian(bigEndian)
    {
    }

    std::optional<std::uint16_t> u16(std::size_t offset) const
    {
        // Comparing the bytes left, instead of adding to the offset, keeps a huge offset from
        // wrapping round and passing; the first test keeps the subtraction itself from wrapping.
        if (offset > m_bytes.size() || m_bytes.size() - offset < 2)
            return std::nullopt;
        std::uint16_t a = m_bytes[offset], b = m_bytes[offset + 1];
        return static_cast<std::uint16_t>(m_bigEndian ? (a << 8 | b) : (b << 8 | a));
    }

    std::optional<std::uint32_t> u32(std::size_t offset) const
    {
        // The more significant half comes second in little-endian order: 08 00 00 00 gives low 8
        // from offset 0 and high 0 from offset 2, so 8.
        auto high = u16(offset + (m_bigEndian ? 0 : 2));
        auto low = u16(offset + (m_bigEndian ? 2 : 0));
        if (!high || !low || offset + 4 > m_bytes.size())
            return std::nullopt;
        return static_cast<std::uint32_t>(*high) << 16 | *low;
    }

private:
    std::span<const std::uint8_t> m_bytes;
    bool m_bigEndian;
};

std::optional<CGImagePropertyOrientation> orientationFromValue(std::uint32_t value)
{
    // The cast below would accept a number that no enumerator names.
    if (value < 1 || value > 8)
        return std::nullopt;
    return static_cast<CGImagePropertyOrientation>(value);
}

// `tiff` is the TIFF block of an EXIF segment (after "Exif\0\0").
std::optional<CGImagePropertyOrientation> orientationInTiff(std::span<const std::uint8_t> tiff)
{
    if (tiff.size() < 8)
        return std::nullopt;
    bool bigEndian;
    if (tiff[0] == 'M' && tiff[1] == 'M')
        bigEndian = true;
    else if (tiff[0] == 'I' && tiff[1] == 'I')
        bigEndian = false;
    else
        return std::nullopt;
    TiffReader reader(tiff, bigEndian);
    // TIFF's fixed number, read in the byte order just chosen, so a wrong order mark is caught
    // here as well.
    if (reader.u16(2) != 42)
        return std::nullopt;
    // Offsets count from the first byte of the TIFF block, which is why `tiff` has to begin at the
    // byte-order mark.
    auto ifd = reader.u32(4);
    if (!ifd)
        return std::nullopt;
    auto count = reader.u16(*ifd);
    if (!count)
        return std::nullopt;
    for (std::size_t i = 0; i < *count; ++i) {
        // Entries of 12 bytes follow the two-byte count: with the directory at 8, entry 0 starts
        // at 10 and entry 1 at 22.
        std::size_t entry = std::size_t(*ifd) + 2 + 12 * i;
        auto tag = reader.u16(entry);
        auto type = reader.u16(entry + 2);
        auto valueCount = reader.u32(entry + 4);
        if (!tag || !type || !valueCount)
            return std::nullopt; // the directory runs past the segment
        if (*tag != tagOrientation)
            continue;
        if (*valueCount != 1)
            return std::nullopt;
        // A single value is stored left-aligned in the entry's four value bytes.
        if (*type == typeShort) {
            // Read as 16 bits because of that alignment: a big-endian 6 is stored as 00 06 00 00,
            // which as 32 bits would be 0x60000 and out of range.
            auto value = reader.u16(entry + 8);
            return value ? orientationFromValue(*value) : std::nullopt;
        }
        if (*type == typeLong) {
            auto value = reader.u32(entry + 8);
            return value ? orientationFromValue(*value) : std::nullopt;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

std::optional<CGImagePropertyOrientation> readJPEGOrientation(std::span<const std::uint8_t> jpeg)
{
    if (jpeg.size() < 4 || jpeg[0] != 0xFF || jpeg[1] != markerSOI)
        return std::nullopt;
    std::size_t pos = 2;
    // `pos` stands where a marker's 0xFF is expected; the four bytes are the marker and the length
    // after it.
    while (pos + 4 <= jpeg.size()) {
        if (jpeg[pos] != 0xFF)
            return std::nullopt; // not at a marker: damaged
        std::uint8_t marker = jpeg[pos + 1];
        if (marker == 0xFF) { // fill byte before a marker
            // One byte only, since the second 0xFF may itself begin the marker.
            ++pos;
            continue;
        }
        if (marker == markerSOS || marker == markerEOI)
            return std::nullopt; // metadata ends where the picture starts
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) { // markers without a length
            pos += 2;
            continue;
        }
        std::size_t length = std::size_t(jpeg[pos + 2]) << 8 | jpeg[pos + 3]; // includes its own two bytes
        // A length below 2 would make `length - 2` wrap in the subspan call.
        if (length < 2 || pos + 2 + length > jpeg.size())
            return std::nullopt;
        auto payload = jpeg.subspan(pos + 4, length - 2);
        // APP1 is also used for other data such as XMP, so the header decides and other APP1
        // segments are stepped over. The first EXIF segment settles the answer, even if it has no
        // usable tag.
        if (marker == markerAPP1 && payload.size() >= sizeof exifHeader
            && std::memcmp(payload.data(), exifHeader, sizeof exifHeader) == 0)
            return orientationInTiff(payload.subspan(sizeof exifHeader));
        // The length leaves out the two marker bytes: a length of 16 moves `pos` by 18.
        pos += 2 + length;
    }
    return std::nullopt;
}

std::vector<std::uint8_t> exifOrientationSegment(CGImagePropertyOrientation orientation)
{
    auto value = static_cast<std::uint16_t>(orientation);
    std::vector<std::uint8_t> segment {
        0xFF, markerAPP1, 0x00, 0x00,         // marker, length filled in below
        'E', 'x', 'i', 'f', 0, 0,
        'M', 'M', 0x00, 42, 0x00, 0x00, 0x00, 0x08, // big-endian TIFF, IFD0 at offset 8
        0x00, 0x01,                           // one entry
        0x01, 0x12, 0x00, typeShort, 0x00, 0x00, 0x00, 0x01, // Orientation, SHORT, one value
        static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value), 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00,               // no next IFD
    };
    // The marker is not counted: the 36 bytes above give 34, stored as 00 22.
    std::size_t length = segment.size() - 2;
    segment[2] = static_cast<std::uint8_t>(length >> 8);
    segment[3] = static_cast<std::uint8_t>(length);
    return segment;
}

} // namespace imageio
