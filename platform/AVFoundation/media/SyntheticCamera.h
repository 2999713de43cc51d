#pragma once
// The embedded default camera: a world fixed in space, seen through a sensor of any size up to
// 8192 x 8192. Upright, the world shows
//  - seven vertical colour bars, white, yellow, cyan, green, magenta, red and blue from left to
//    right, over the upper two thirds;
//  - a grey ramp below them, black at the left edge to white at the right;
//  - near the top, centred, a dark box with the camera's name and the running clock
//    ("BACK  12.34 s") reading horizontally.
// The sensor is held in some posture, so its pixels show the world turned by a quarter turn or
// more (SensorTurn); whoever shows the picture turns it back (a photo's orientation tag, a
// movie's display matrix, the preview's orientation) and sees it upright.
//
// The static part (bars and ramp) is drawn once per size and turn; a frame costs the clock's box
// when it reuses the pixels of a frame nobody holds any more, else one copy of the static part.
// Frames are opaque RGBA CGImages. One thread at a time per camera.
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

// How the upright world lies in the sensor's pixels: the sensor's picture is the upright view
// turned by this much.
enum class SensorTurn { none, clockwise, halfTurn, counterClockwise };

// Where the world's parts are in the upright view, in fractions of its width and height.
struct SyntheticLayout {
    static constexpr double barsBottom = 2.0 / 3.0;  // bars above, ramp below
    static constexpr double boxLeft = 0.2, boxRight = 0.8;
    static constexpr double boxTop = 1.0 / 40, boxBottom = 1.0 / 40 + 1.0 / 9;
};

class SyntheticCamera {
public:
    static constexpr int maxSide = 8192;
    static constexpr int barCount = 7;
    static const std::array<SyntheticColour, barCount>& barColours();
    // The upright world's colour at (u, v), fractions of the view's width and height, outside
    // the clock's box.
    static SyntheticColour worldColourAt(double u, double v);

    // Null for a side below 2 or above maxSide.
    static std::unique_ptr<SyntheticCamera> make(int width, int height, std::string caption);

    int width() const { return m_width; }
    int height() const { return m_height; }
    const std::string& caption() const { return m_caption; }
    void setCaption(std::string caption) { m_caption = std::move(caption); }

    // The sensor's picture at `seconds` on the capture clock, the world turned by `turn`.
    CGImageRef frameAt(double seconds, SensorTurn turn = SensorTurn::none);

private:
    SyntheticCamera(int width, int height, std::string caption);
    using Buffer = std::shared_ptr<std::vector<std::uint8_t>>;
    // A part of the clock's box, in the box's upright pixels: [x0, x1) x [y0, y1).
    struct BoxArea {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };
    // Pixels for a frame, and the part of its box that may show something else than the box's
    // plain background (an old clock's text, or everything when the box was never drawn there).
    struct Canvas {
        std::unique_ptr<std::vector<std::uint8_t>> pixels;
        BoxArea stale;
    };
    struct Pool; // frames' pixels come back here when their last image goes, on any thread
    const Buffer& staticPicture(SensorTurn turn);
    Canvas bufferFor(SensorTurn turn);
    // Draws the clock, rewriting in `pixels` only the text's part of the box and `stale`; gives
    // the part the text covers.
    BoxArea drawClock(std::vector<std::uint8_t>& pixels, SensorTurn turn, double seconds, BoxArea stale);

    int m_width;
    int m_height;
    std::string m_caption;
    Buffer m_static; // bars and ramp as the sensor sees them at m_staticTurn
    SensorTurn m_staticTurn = SensorTurn::none;
    std::shared_ptr<Pool> m_pool;
    std::vector<std::uint32_t> m_box;  // the clock's box, upright
};
