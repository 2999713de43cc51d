#pragma once
// Shared by the capture, playback and AVKit tests: a fresh device per test (an empty root, no
// faults, the default profile, hardware as at power-on), tiny movies made with the engine, and
// what a platform callback saw, kept for the main thread to look at.
#include <AVFoundation/AVAudioSession.h>
#include <AVFoundation/AVCaptureDevice.h>
#include <AVFoundation/capture/CaptureDevices.h>
#include <AVFoundation/media/MovieWriter.h>
#include <AVFoundation/media/SyntheticMicrophone.h>
#include <Dispatch/MainLoop.h>
#include <Dispatch/Testing.h>
#include <Foundation/Device.h>
#include <Foundation/DeviceLog.h>
#include <Foundation/Faults.h>
#include <Foundation/NSURL.h>
#include <Foundation/PrivacyStore.h>
#include <UIKit/UIDeviceProfile.h>

#include <support/Outcome.h>
#include <support/TemporaryFolder.h>

#include <gtest/gtest.h>

#include <stdlib.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace avtest {

using ::TemporaryFolder;

class DeviceTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dispatch::runUntilIdle());
        m_root = std::make_unique<TemporaryFolder>();
        ASSERT_TRUE(Device::setRoot(m_root->path().string()));
        Faults::clearAll();
        DeviceLog::clear();
        UIDeviceProfile::setCurrent("iphone-14");
        CaptureDevices::reset();
        AVAudioSession::sharedInstance()->reset();
        std::filesystem::create_directories(host("/var/mobile/Movies"));
    }
    void TearDown() override
    {
        // Callbacks of this test finish before its device goes away.
        EXPECT_TRUE(Dispatch::runUntilIdle());
        Faults::clearAll();
        CaptureDevices::reset();
    }

    std::filesystem::path host(const std::string& devicePath) const
    {
        return m_root->path() / std::filesystem::path(devicePath).relative_path();
    }

    static void allow(const char* service, PrivacyStore::Status status = PrivacyStore::Status::authorized)
    {
        ASSERT_TRUE(PrivacyStore::setStatus(service, status));
    }

private:
    std::unique_ptr<TemporaryFolder> m_root;
};

using ::Outcome;

using Colour = std::array<int, 3>;

// Far apart in every channel, so a wrong frame never passes for the right one.
inline Colour frameColour(int index)
{
    static const Colour palette[] = { { 220, 30, 30 }, { 30, 200, 40 }, { 40, 50, 220 }, { 230, 230, 40 } };
    return palette[index % 4];
}

inline CGImageRef solidImage(int width, int height, Colour c)
{
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = static_cast<std::uint8_t>(c[0]);
        pixels[i + 1] = static_cast<std::uint8_t>(c[1]);
        pixels[i + 2] = static_cast<std::uint8_t>(c[2]);
        pixels[i + 3] = 255;
    }
    return CGImage::create(width, height, std::move(pixels));
}

// Within `tolerance` per channel (H.264 and 4:2:0 chroma keep flat colours close).
inline testing::AssertionResult pixelNear(const CGImage& image, int x, int y, Colour expected, int tolerance = 24)
{
    const std::uint8_t* p = image.pixel(static_cast<std::size_t>(x), static_cast<std::size_t>(y));
    for (int c = 0; c < 3; ++c)
        if (std::abs(p[c] - expected[c]) > tolerance)
            return testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is (" << int(p[0]) << ", " << int(p[1]) << ", "
                                               << int(p[2]) << "), expected (" << expected[0] << ", " << expected[1] << ", "
                                               << expected[2] << ")";
    return testing::AssertionSuccess();
}

struct MovieShape {
    int width = 64;
    int height = 48;
    int frames = 6;
    double frameRate = 10;
    int rotation = 0;
    bool audio = true;
};

// A QuickTime movie of `shape` at `path` (host), with a tone when `audio`. Frame i shows
// `picture(i)`, or solid frameColour(i) without one.
inline void writeMovie(const std::filesystem::path& path, const MovieShape& shape = {}, const std::function<CGImageRef(int)>& picture = nullptr)
{
    std::filesystem::create_directories(path.parent_path());
    MovieWriterSettings settings;
    settings.width = shape.width;
    settings.height = shape.height;
    settings.frameRate = shape.frameRate;
    settings.hasAudio = shape.audio;
    settings.orientation.rotationDegrees = shape.rotation;
    settings.container = ContainerFormat::QuickTime;
    auto writer = MovieWriter::open(path.string(), settings);
    ASSERT_TRUE(writer.ok()) << writer.error().description();
    SyntheticMicrophone tone;
    for (int i = 0; i < shape.frames; ++i) {
        const double at = i / shape.frameRate;
        auto frame = picture ? picture(i) : solidImage(shape.width, shape.height, frameColour(i));
        ASSERT_TRUE(writer.value()->appendVideoFrame(*frame, at).ok());
        if (shape.audio) {
            auto samples = tone.samples(at, 1 / shape.frameRate);
            ASSERT_TRUE(writer.value()->appendAudio(samples.data(), samples.size(), at).ok());
        }
    }
    ASSERT_TRUE(writer.value()->finish().ok());
}

} // namespace avtest
