#pragma once
// Pixel reading for the drawing tests, and a temporary device root for image files.
#include "../UIKitFixture.h"

#include <CoreGraphics/CGImage.h>
#include <Foundation/Device.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace ContentTesting {

struct Pixel {
    int r, g, b, a;
};

inline Pixel pixelAt(const CGImage& image, std::size_t x, std::size_t y)
{
    const std::uint8_t* p = image.pixel(x, y);
    return { p[0], p[1], p[2], p[3] };
}

inline bool near(Pixel p, Pixel q, int tolerance = 3)
{
    return std::abs(p.r - q.r) <= tolerance && std::abs(p.g - q.g) <= tolerance && std::abs(p.b - q.b) <= tolerance
        && std::abs(p.a - q.a) <= tolerance;
}

inline std::ostream& operator<<(std::ostream& out, Pixel p)
{
    return out << "(" << p.r << ", " << p.g << ", " << p.b << ", " << p.a << ")";
}

// A fresh device root for the test, removed afterwards.
struct TemporaryDevice {
    std::filesystem::path folder;
    TemporaryDevice()
    {
        folder = std::filesystem::temp_directory_path() / ("tavik-content-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        Device::setRoot(folder.string());
    }
    ~TemporaryDevice()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

} // namespace ContentTesting
