// The synthetic camera and microphone: moving bars, the caption box, sizes, and the tone.
#include <AVFoundation/media/SyntheticCamera.h>
#include <AVFoundation/media/SyntheticMicrophone.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

SyntheticColour colourAt(const CGImage& image, int x, int y)
{
    const std::uint8_t* p = image.pixel(x, y);
    EXPECT_EQ(p[3], 255) << "frames are opaque";
    return { p[0], p[1], p[2] };
}

TEST(SyntheticCameraTest, BarsMoveOneBarPerSecond)
{
    auto camera = SyntheticCamera::make(160, 120, "BACK");
    ASSERT_TRUE(camera);
    const int y = 70; // below the caption box, inside the bars
    ASSERT_LT(y, camera->barsHeight());
    // At time 0 bar i covers [20 i, 20 i + 20); a second later everything has moved 20 to the
    // right and the black bar has wrapped round to the left edge.
    struct Row {
        double time;
        int x;
        int bar;
    };
    const Row rows[] = {
        { 0.0, 90, 4 }, { 0.0, 159, 7 }, { 1.0, 10, 7 }, { 1.0, 90, 3 }, { 1.5, 35, 0 }, { 8.0, 90, 4 }, { 9.0, 10, 7 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "t = " << row.time << ", x = " << row.x);
        EXPECT_EQ(camera->barIndexAt(row.x, row.time), row.bar);
        const CGImageRef frame = camera->frameAt(row.time);
        EXPECT_EQ(colourAt(*frame, row.x, y), SyntheticCamera::barColours()[row.bar]);
    }
}

TEST(SyntheticCameraTest, FramesChangeWithTheClockAndCaption)
{
    auto camera = SyntheticCamera::make(320, 240, "BACK");
    ASSERT_TRUE(camera);
    auto differingPixels = [](const CGImage& a, const CGImage& b, int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += std::memcmp(a.pixel(x, y), b.pixel(x, y), 4) != 0;
        return n;
    };
    const CGImageRef a = camera->frameAt(2.00);
    const CGImageRef b = camera->frameAt(2.01); // bars move 0.4 px: only the clock changes
    const CGImageRef c = camera->frameAt(2.25);
    const int boxW = 320 / 3, boxH = 240 / 3;
    EXPECT_GT(differingPixels(*a, *b, 0, 0, boxW, boxH), 0) << "the clock text changed";
    EXPECT_EQ(differingPixels(*a, *b, boxW, 0, 320, 180), 0);
    EXPECT_GT(differingPixels(*a, *c, boxW, 0, 320, 180), 0) << "the bars moved";
    EXPECT_EQ(differingPixels(*a, *c, 0, 180, 320, 240), 0) << "the ramp stays";

    // The box darkens the bars behind it; the caption changes its text.
    const SyntheticColour corner = colourAt(*a, 1, 1);
    EXPECT_LE(std::max({ corner.r, corner.g, corner.b }), 255 / 5 + 1);
    camera->setCaption("FRONT");
    EXPECT_GT(differingPixels(*a, *camera->frameAt(2.00), 0, 0, boxW, boxH), 0);
}

TEST(SyntheticCameraTest, SizesUpTo4K)
{
    EXPECT_FALSE(SyntheticCamera::make(0, 100, "BACK"));
    EXPECT_FALSE(SyntheticCamera::make(4096, 2160, "BACK"));
    EXPECT_FALSE(SyntheticCamera::make(3840, 3840, "BACK")) << "more pixels than 3840 x 2160";
    for (auto [w, h] : { std::pair { 3840, 2160 }, { 2160, 3840 }, { 2, 2 } }) {
        SCOPED_TRACE(testing::Message() << w << " x " << h);
        auto camera = SyntheticCamera::make(w, h, "FRONT");
        ASSERT_TRUE(camera);
        const CGImageRef frame = camera->frameAt(12.34);
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->width(), static_cast<std::size_t>(w));
        EXPECT_EQ(frame->height(), static_cast<std::size_t>(h));
        // The ramp: black at the left, white at the right.
        EXPECT_EQ(colourAt(*frame, 0, h - 1), (SyntheticColour { 0, 0, 0 }));
        EXPECT_EQ(colourAt(*frame, w - 1, h - 1), (SyntheticColour { 255, 255, 255 }));
    }
}

TEST(SyntheticMicrophoneTest, ToneIsContinuousAcrossRanges)
{
    SyntheticMicrophone microphone(48000, 440, 0.5f);
    const auto whole = microphone.samples(1.0, 0.02);
    ASSERT_EQ(whole.size(), 960u);
    auto first = microphone.samples(1.0, 0.01);
    const auto second = microphone.samples(1.01, 0.01);
    first.insert(first.end(), second.begin(), second.end());
    ASSERT_EQ(first.size(), whole.size());
    for (std::size_t i = 0; i < whole.size(); ++i)
        ASSERT_FLOAT_EQ(first[i], whole[i]) << i;
    float peak = 0;
    for (float v : whole)
        peak = std::max(peak, std::abs(v));
    EXPECT_NEAR(peak, 0.5f, 0.01f);
    EXPECT_FLOAT_EQ(whole[10], 0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * 440 * 48010 / 48000.0)));
    const auto s16 = microphone.samplesS16(1.0, 0.02);
    EXPECT_NEAR(s16[10], whole[10] * 32767, 1);

    SyntheticMicrophone silence(44100, 0);
    for (float v : silence.samples(0, 0.1))
        ASSERT_EQ(v, 0.0f);
    EXPECT_TRUE(silence.samples(0, -1).empty());
}

} // namespace
