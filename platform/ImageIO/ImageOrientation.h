#pragma once
// The orientation tag of an image file: how the stored pixels must be turned to be seen upright.
// Values are those of the EXIF/TIFF Orientation tag (0x0112). The names say where the top of the
// stored picture ends up, in the device's words: Right (6) means the stored picture is shown
// turned a quarter turn clockwise, which is what a phone held upright writes for its camera's
// landscape sensor. ImageIO never rotates pixels: it only reads and writes this tag.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

enum class CGImagePropertyOrientation : std::uint32_t {
    Up = 1,            // as stored
    UpMirrored = 2,    // mirrored left to right
    Down = 3,          // turned 180 degrees
    DownMirrored = 4,  // mirrored top to bottom
    LeftMirrored = 5,  // mirrored across the top-left to bottom-right diagonal
    Right = 6,         // turned a quarter turn clockwise
    RightMirrored = 7, // mirrored across the other diagonal
    Left = 8,          // turned a quarter turn anticlockwise
};

namespace imageio {

// The Orientation tag of IFD0 of the first EXIF segment of a JPEG file, read from the markers that
// come before the first scan. Absent when there is no EXIF segment, no such tag, a value outside
// 1...8, or the segment is damaged (nothing is read past the end of the bytes).
std::optional<CGImagePropertyOrientation> readJPEGOrientation(std::span<const std::uint8_t> jpeg);

// A complete APP1 marker segment (FF E1, length, "Exif\0\0", a big-endian TIFF block) holding
// only the Orientation tag, ready to be placed after a JPEG's SOI / APP0.
std::vector<std::uint8_t> exifOrientationSegment(CGImagePropertyOrientation orientation);

} // namespace imageio
