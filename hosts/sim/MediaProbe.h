#pragma once
// What the library's files hold, read with FFmpeg's own command-line tools (ffprobe, ffmpeg)
// rather than the device's media code, so a scenario checks the files as any player sees them.
//
//  - probeMedia: the first video (or image) stream's size as displayed (turned by its display
//    matrix), the container's duration in seconds (0 for a still image) and the kinds of its
//    streams ("video", "audio") in file order.
//  - decodeFrame: the frame shown at `seconds` (0 for a photo), upright, as 8-bit RGB rows.
// Both answer nothing, with a message, when the tool is missing or the file does not decode.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct ProbedMedia {
    int width = 0;
    int height = 0;
    double duration = 0;
    std::vector<std::string> streams;
};

struct DecodedFrame {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb; // width × height × 3

    // R, G, B at (x, y); nothing outside the frame.
    std::optional<std::vector<int>> pixel(int x, int y) const;
};

std::optional<ProbedMedia> probeMedia(const std::filesystem::path& file, std::string* error);
std::optional<DecodedFrame> decodeFrame(const std::filesystem::path& file, double seconds, std::string* error);
