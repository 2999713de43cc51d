// The synthetic camera and microphone: the upright world in every turn of the sensor, the clock
// as the only thing that moves, sizes, and the tone.
#include <AVFoundation/media/SyntheticCamera.h>
#include <AVFoundation/media/SyntheticMicrophone.h>

#include <gtest/gtest.h>

#include <support/UprightWorld.h>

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

// The sensor picture seen as the turn's inverse shows it: the upright view.
upright::Shown turnedBack(const CGImage& frame, SensorTurn turn)
{
    switch (turn) {
    case SensorTurn::none: return { frame, CGImagePropertyOrientation::Up };
    case SensorTurn::clockwise: return { frame, CGImagePropertyOrientation::Left };
    case SensorTurn::halfTurn: return { frame, CGImagePropertyOrientation::Down };
    case SensorTurn::counterClockwise: return { frame, CGImagePropertyOrientation::Right };
    }
    return { frame };
}

TEST(SyntheticCameraTest, TheWorldIsUprightOnceTheTurnIsUndone)
{
    auto camera = SyntheticCamera::make(320, 180, "BACK");
    ASSERT_TRUE(camera);
    for (SensorTurn turn : { SensorTurn::none, SensorTurn::clockwise, SensorTurn::halfTurn, SensorTurn::counterClockwise }) {
        SCOPED_TRACE(static_cast<int>(turn));
        const CGImageRef frame = camera->frameAt(1.5, turn);
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->width(), 320u); // always the sensor's size
        EXPECT_EQ(frame->height(), 180u);
        EXPECT_EQ(frame->pixel(5, 5)[3], 255) << "frames are opaque";
        EXPECT_TRUE(upright::showsTheWorldUpright(turnedBack(*frame, turn), false, 0));
    }
}

TEST(SyntheticCameraTest, OnlyTheClockChangesAndAHeldFrameKeepsItsPixels)
{
    auto camera = SyntheticCamera::make(320, 240, "BACK");
    ASSERT_TRUE(camera);
    auto differing = [](const CGImage& a, const CGImage& b, bool insideBox) {
        int n = 0;
        for (std::size_t y = 0; y < a.height(); ++y)
            for (std::size_t x = 0; x < a.width(); ++x) {
                const double u = x / 320.0, v = y / 240.0;
                const bool inBox = u >= SyntheticLayout::boxLeft - 0.01 && u <= SyntheticLayout::boxRight + 0.01
                    && v >= SyntheticLayout::boxTop - 0.01 && v <= SyntheticLayout::boxBottom + 0.01;
                if (inBox == insideBox)
                    n += std::memcmp(a.pixel(x, y), b.pixel(x, y), 4) != 0;
            }
        return n;
    };
    const CGImageRef a = camera->frameAt(2.00);
    const CGImageRef b = camera->frameAt(2.01); // drawn while `a` is still held
    EXPECT_GT(differing(*a, *b, true), 0) << "the clock moved on";
    EXPECT_EQ(differing(*a, *b, false), 0) << "nothing else moves";
    // `a` was not drawn over by the later frame.
    auto other = SyntheticCamera::make(320, 240, "BACK");
    EXPECT_EQ(differing(*a, *other->frameAt(2.00), true), 0);

    camera->setCaption("FRONT");
    EXPECT_GT(differing(*b, *camera->frameAt(2.01), true), 0) << "the name is part of the box";
}

TEST(SyntheticCameraTest, OppositeTurnsShowTheSameViewPixelForPixel)
{
    // Turns that see the view at the same size must agree on every pixel of it, the clock's box
    // included (copied row by row, reversed, or in tiles, whose edges these sizes do not meet).
    auto camera = SyntheticCamera::make(333, 197, "BACK");
    ASSERT_TRUE(camera);
    // The sensor pixel that shows view pixel (x, y) of a view vw x vh.
    auto at = [](const CGImage& frame, SensorTurn turn, int x, int y, int vw, int vh) {
        switch (turn) {
        case SensorTurn::none: return frame.pixel(x, y);
        case SensorTurn::clockwise: return frame.pixel(vh - 1 - y, x);
        case SensorTurn::halfTurn: return frame.pixel(vw - 1 - x, vh - 1 - y);
        case SensorTurn::counterClockwise: return frame.pixel(y, vw - 1 - x);
        }
        return frame.pixel(x, y);
    };
    const std::pair<SensorTurn, SensorTurn> pairs[] = { { SensorTurn::none, SensorTurn::halfTurn },
        { SensorTurn::clockwise, SensorTurn::counterClockwise } };
    for (const auto& [one, other] : pairs) {
        SCOPED_TRACE(static_cast<int>(other));
        const CGImageRef a = camera->frameAt(3.25, one);
        const CGImageRef b = camera->frameAt(3.25, other);
        const bool quarter = one == SensorTurn::clockwise;
        const int vw = quarter ? 197 : 333, vh = quarter ? 333 : 197;
        int differing = 0;
        for (int y = 0; y < vh; ++y)
            for (int x = 0; x < vw; ++x)
                differing += std::memcmp(at(*a, one, x, y, vw, vh), at(*b, other, x, y, vw, vh), 4) != 0;
        EXPECT_EQ(differing, 0);
    }
}

TEST(SyntheticCameraTest, AFrameInReusedPixelsEqualsAFreshOne)
{
    // Each frame is let go before the next, so the camera draws into an earlier frame's pixels;
    // a wider clock and another name before must leave no trace.
    for (SensorTurn turn : { SensorTurn::none, SensorTurn::clockwise, SensorTurn::halfTurn, SensorTurn::counterClockwise }) {
        SCOPED_TRACE(static_cast<int>(turn));
        auto camera = SyntheticCamera::make(401, 233, "BACK");
        (void)camera->frameAt(2.5, SensorTurn::none == turn ? SensorTurn::halfTurn : SensorTurn::none);
        camera->setCaption("A MUCH LONGER NAME");
        (void)camera->frameAt(12345.67, turn);
        camera->setCaption("BACK");
        (void)camera->frameAt(4321.09, turn);
        const CGImageRef reused = camera->frameAt(3.21, turn);
        const CGImageRef fresh = SyntheticCamera::make(401, 233, "BACK")->frameAt(3.21, turn);
        int differing = 0;
        for (std::size_t y = 0; y < 233; ++y)
            differing += std::memcmp(reused->row(y), fresh->row(y), 401 * 4) != 0;
        EXPECT_EQ(differing, 0) << "rows differ";
    }
}

TEST(SyntheticCameraTest, SizesUpTo8192)
{
    EXPECT_FALSE(SyntheticCamera::make(0, 100, "BACK"));
    EXPECT_FALSE(SyntheticCamera::make(8193, 100, "BACK"));
    for (auto [w, h] : { std::pair { 4032, 3024 }, { 1080, 1920 }, { 2, 2 } }) {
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
