#pragma once
// Checks that a picture shows the synthetic camera's world upright, as a person would look at
// it: a stored picture and the orientation tag (or display matrix) it is shown with. The tag's
// meaning is spelled out here from the EXIF definitions, independently of the code under test.
#include <AVFoundation/media/SyntheticCamera.h>
#include <CoreGraphics/CGImage.h>
#include <ImageIO/ImageOrientation.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace upright {

struct Shown {
    const CGImage& stored;
    CGImagePropertyOrientation tag = CGImagePropertyOrientation::Up;

    bool turnsSideways() const
    {
        const auto t = static_cast<int>(tag);
        return t >= 5;
    }
    std::size_t width() const { return turnsSideways() ? stored.height() : stored.width(); }
    std::size_t height() const { return turnsSideways() ? stored.width() : stored.height(); }

    // The stored pixel seen at (u, v), fractions of the shown picture's width and height.
    const std::uint8_t* at(double u, double v) const
    {
        const long W = static_cast<long>(stored.width()), H = static_cast<long>(stored.height());
        const long X = std::lround(u * (static_cast<double>(width()) - 1));
        const long Y = std::lround(v * (static_cast<double>(height()) - 1));
        long x = X, y = Y;
        switch (tag) {
        case CGImagePropertyOrientation::Up: break;
        case CGImagePropertyOrientation::UpMirrored: x = W - 1 - X; break;
        case CGImagePropertyOrientation::Down: x = W - 1 - X, y = H - 1 - Y; break;
        case CGImagePropertyOrientation::DownMirrored: y = H - 1 - Y; break;
        case CGImagePropertyOrientation::LeftMirrored: x = Y, y = X; break;
        case CGImagePropertyOrientation::Right: x = Y, y = H - 1 - X; break;
        case CGImagePropertyOrientation::RightMirrored: x = W - 1 - Y, y = H - 1 - X; break;
        case CGImagePropertyOrientation::Left: x = W - 1 - Y, y = X; break;
        }
        return stored.pixel(static_cast<std::size_t>(x), static_cast<std::size_t>(y));
    }
};

inline bool near(const std::uint8_t* p, SyntheticColour c, int tolerance)
{
    return std::abs(p[0] - c.r) <= tolerance && std::abs(p[1] - c.g) <= tolerance && std::abs(p[2] - c.b) <= tolerance;
}

// The bars left to right white ... blue over the upper two thirds, the ramp below getting
// lighter to the right, the clock's dark box at the top: the world upright. `mirrored`: as a
// mirror shows it (the front camera), the bars and the ramp run the other way.
inline testing::AssertionResult showsTheWorldUpright(const Shown& picture, bool mirrored, int tolerance = 40)
{
    std::ostringstream problems;
    const auto& bars = SyntheticCamera::barColours();
    for (int i = 0; i < SyntheticCamera::barCount; ++i) {
        const double u = (i + 0.5) / SyntheticCamera::barCount;
        const SyntheticColour want = bars[static_cast<std::size_t>(mirrored ? SyntheticCamera::barCount - 1 - i : i)];
        for (double v : { 0.3, 0.6 }) {
            const std::uint8_t* p = picture.at(u, v);
            if (!near(p, want, tolerance))
                problems << " bar " << i << " at (" << u << ", " << v << ") is (" << int(p[0]) << ", " << int(p[1]) << ", " << int(p[2])
                         << "), expected (" << int(want.r) << ", " << int(want.g) << ", " << int(want.b) << ");";
        }
    }
    const double v = 0.85;
    const int left = picture.at(0.1, v)[1], middle = picture.at(0.5, v)[1], right = picture.at(0.9, v)[1];
    const bool lighterToTheRight = left + 60 < middle && middle + 60 < right;
    const bool lighterToTheLeft = right + 60 < middle && middle + 60 < left;
    if (mirrored ? !lighterToTheLeft : !lighterToTheRight)
        problems << " the ramp reads " << left << ", " << middle << ", " << right << " from left to right;";
    const double boxMiddle = (SyntheticLayout::boxTop + SyntheticLayout::boxBottom) / 2;
    // The box's background at its edge, clear of the text.
    const std::uint8_t* box = picture.at(SyntheticLayout::boxLeft + 0.01, boxMiddle);
    if (box[0] > 60 || box[1] > 60 || box[2] > 60)
        problems << " no dark clock box at the top (" << int(box[0]) << ", " << int(box[1]) << ", " << int(box[2]) << ");";
    if (problems.str().empty())
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the world is not upright" << (mirrored ? " and mirrored" : "") << ":" << problems.str();
}

} // namespace upright
