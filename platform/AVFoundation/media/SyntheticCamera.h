#pragma once
// The embedded default camera: frames of any size up to 3840 x 2160 showing
//  - eight vertical colour bars (white, yellow, cyan, green, magenta, red, blue, black, left to
//    right at time 0) over the top three quarters, moving right by one bar width per second and
//    wrapping around, so consecutive frames differ;
//  - a grey ramp (black at the left edge to white at the right) over the bottom quarter;
//  - a dark box in the top-left corner with the caption (the camera position, "BACK" or
//    "FRONT") and the running clock ("12.34 s"), no larger than a third of the width and height.
// Frames are opaque RGBA CGImages. The bars row is built once; a frame costs a row copy per line
// and two lines of text. One thread at a time per camera.
#include <CoreGraphics/CGImage.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SyntheticColour {
    std::uint8_t r, g, b;
    friend bool operator==(const SyntheticColour&, const SyntheticColour&) = default;
};

class SyntheticCamera {
public:
    static constexpr int maxWidth = 3840;
    static constexpr int maxHeight = 3840; // either orientation of 3840 x 2160
    static constexpr int barCount = 8;
    static const std::array<SyntheticColour, barCount>& barColours();

    // Null for a size outside 2 x 2 ... 3840 x 3840 or more pixels than 3840 x 2160.
    static std::unique_ptr<SyntheticCamera> make(int width, int height, std::string caption);

    int width() const { return m_width; }
    int height() const { return m_height; }
    const std::string& caption() const { return m_caption; }
    void setCaption(std::string caption) { m_caption = std::move(caption); }

    // The picture at `seconds` on the capture clock.
    CGImageRef frameAt(double seconds) const;
    // Which bar (index into barColours()) column `x` of the bars area shows at `seconds`.
    int barIndexAt(int x, double seconds) const;
    // The height of the bars area (rows [0, barsHeight()) hold bars, the rest the ramp).
    int barsHeight() const { return m_height * 3 / 4; }

private:
    SyntheticCamera(int width, int height, std::string caption);
    int shiftAt(double seconds) const;

    int m_width;
    int m_height;
    std::string m_caption;
    std::vector<std::uint8_t> m_barsRow; // two periods of the bars, 2 * width RGBA pixels
    std::vector<std::uint8_t> m_rampRow; // width RGBA pixels
};
