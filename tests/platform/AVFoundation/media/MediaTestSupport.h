#pragma once
// Fixtures for the movie engine's tests: a scratch folder per test, tiny generated movies and
// pixel checks with the tolerance a YUV round trip needs.
#include <AVFoundation/media/MovieWriter.h>
#include <CoreGraphics/CGImage.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace mediatest {

using Colour = std::array<int, 3>;

// A colour per frame index: far apart in every channel pair, so a wrong frame never passes.
inline Colour frameColour(int index)
{
    static const Colour palette[] = { { 220, 30, 30 }, { 30, 200, 40 }, { 40, 50, 220 }, { 230, 230, 40 },
        { 30, 210, 210 }, { 210, 40, 210 }, { 240, 240, 240 }, { 20, 20, 20 } };
    return palette[index % 8];
}

inline CGImageRef solidImage(int width, int height, Colour c, std::uint8_t alpha = 255)
{
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = static_cast<std::uint8_t>(c[0] * alpha / 255);
        pixels[i + 1] = static_cast<std::uint8_t>(c[1] * alpha / 255);
        pixels[i + 2] = static_cast<std::uint8_t>(c[2] * alpha / 255);
        pixels[i + 3] = alpha;
    }
    return CGImage::create(width, height, std::move(pixels));
}

// Each channel within `tolerance` (H.264 at crf 20 plus 4:2:0 chroma keeps flat colours close).
inline ::testing::AssertionResult pixelNear(const CGImage& image, int x, int y, Colour expected, int tolerance = 14)
{
    const std::uint8_t* p = image.pixel(x, y);
    for (int c = 0; c < 3; ++c)
        if (std::abs(p[c] - expected[c]) > tolerance)
            return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is (" << int(p[0]) << ", "
                                                 << int(p[1]) << ", " << int(p[2]) << "), expected (" << expected[0]
                                                 << ", " << expected[1] << ", " << expected[2] << ")";
    return ::testing::AssertionSuccess();
}

class MediaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        m_dir = std::filesystem::temp_directory_path() / ("tavik-media-" + std::to_string(::getpid()) + "-" + name);
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    std::string path(const std::string& name) const { return (m_dir / name).string(); }

    // A movie of `frames` solid frames (frameColour(i)) at `fps`, with a 440 Hz tone when `audio`.
    std::string writeMovie(const std::string& name, int frames, MovieWriterSettings settings = defaults(), bool audio = true);

    static MovieWriterSettings defaults()
    {
        MovieWriterSettings s;
        s.width = 64;
        s.height = 48;
        s.frameRate = 10;
        return s;
    }

    std::filesystem::path m_dir;
};

} // namespace mediatest
