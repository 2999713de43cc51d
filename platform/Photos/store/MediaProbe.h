#pragma once
// Recognising the media the library accepts, from the bytes of a file alone (the name and
// extension are not trusted):
//  - JPEG (SOI marker, a frame header before the scan) and PNG (signature, IHDR first);
//    pixel size as displayed, i.e. with the EXIF orientation of a JPEG applied (orientations
//    5 to 8 swap width and height).
//  - QuickTime and MPEG-4 movies (ISO base media atoms with a movie header): duration from the
//    movie header, pixel size from the first video track's header, swapped when its display
//    matrix turns the picture by a quarter turn. A movie without a video track has size 0 x 0.
// Anything else, and any truncated or inconsistent header, is "not media". The probe reads only
// headers; it never decodes pixels or frames.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace photos {

enum class MediaKind { image = 1, video = 2 };

enum class MediaFormat { jpeg, png, quickTime };

struct MediaInfo {
    MediaKind kind;
    MediaFormat format;
    long pixelWidth = 0;  // pixels, as displayed
    long pixelHeight = 0;
    double duration = 0;  // seconds; 0 for images
};

// The library's file extension for a format: "JPG", "PNG", "MOV".
const char* fileExtension(MediaFormat format);

std::optional<MediaInfo> probeMedia(std::span<const std::uint8_t> bytes);
// Reads the file in place (a movie's header may sit after its media data). Null when the file
// cannot be opened or is not media.
std::optional<MediaInfo> probeMediaFile(const std::filesystem::path& file);
// The same through an open descriptor (read with pread; its position is left alone).
std::optional<MediaInfo> probeMediaDescriptor(int fd);

} // namespace photos
