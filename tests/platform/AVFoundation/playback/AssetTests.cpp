// Assets and the image generator: tracks, duration and display matrix of a movie file; bad
// files open as assets without tracks and give errors, never a crash.
#include "../AVTestSupport.h"

#include <AVFoundation/AVAsset.h>
#include <AVFoundation/AVAssetImageGenerator.h>
#include <AVFoundation/AVError.h>

#include <fstream>

namespace {

// Writes small movies and damaged files into the device's movie folder, opens them by URL and
// checks what the asset, its tracks and the image generator report. The fixture's helpers write
// through host() but hand back a URL holding the device path, so the code under test has to find
// the file by that path itself. Generated frames have a colour that follows from their index,
// which lets one pixel tell which frame the generator returned.
class AssetTest : public avtest::DeviceTest {
protected:
    Ref<NSURL> movie(const avtest::MovieShape& shape, const char* name = "clip.mov")
    {
        avtest::writeMovie(host(std::string("/var/mobile/Movies/") + name), shape);
        return NSURL::fileURLWithPath(std::string("/var/mobile/Movies/") + name);
    }
    Ref<NSURL> file(const char* name, const std::string& bytes)
    {
        // The stream is a temporary, destroyed at the end of this statement, so the bytes are
        // flushed and the file closed before a URL to it exists.
        std::ofstream(host(std::string("/var/mobile/Movies/") + name), std::ios::binary) << bytes;
        return NSURL::fileURLWithPath(std::string("/var/mobile/Movies/") + name);
    }
};

TEST_F(AssetTest, TracksDurationAndPreferredTransform)
{
    // Six frames at 10 per second make 0.6 s; the 0.03 s tolerance below is under a third of a
    // frame, so a lost or extra frame would fail.
    auto asset = AVURLAsset::URLAssetWithURL(movie({ .width = 64, .height = 48, .frames = 6, .frameRate = 10, .rotation = 90 }));
    EXPECT_NEAR(CMTimeGetSeconds(asset->duration()), 0.6, 0.03);
    auto video = asset->tracksWithMediaType(AVMediaTypeVideo);
    ASSERT_EQ(video.size(), 1u);
    EXPECT_EQ(video[0]->mediaType(), AVMediaTypeVideo);
    // The natural size stays that of the stored picture; the rotation appears only in the
    // transform.
    EXPECT_EQ(video[0]->naturalSize(), (CGSize { 64, 48 }));
    const CGAffineTransform t = video[0]->preferredTransform();
    // A quarter turn clockwise: portrait, as the editor's portrait test reads it.
    EXPECT_EQ(t.a, 0);
    EXPECT_EQ(t.b, 1);
    EXPECT_EQ(t.c, -1);
    EXPECT_EQ(t.d, 0);
    // With these values x' = 48 - y and y' = x, so the stored corner (64, 48) lands on (0, 64).
    // The shift by 48 brings the turned picture back to non-negative coordinates.
    EXPECT_EQ(t.tx, 48);
    EXPECT_EQ(video[0]->timeRange().start, kCMTimeZero);
    EXPECT_EQ(asset->tracksWithMediaType(AVMediaTypeAudio).size(), 1u);
    EXPECT_EQ(video[0]->asset(), asset);
}

TEST_F(AssetTest, BadFilesHaveNoTracks)
{
    std::string truncated;
    {
        movie({}, "whole.mov");
        std::ifstream in(host("/var/mobile/Movies/whole.mov"), std::ios::binary);
        truncated.assign(std::istreambuf_iterator<char>(in), {});
        truncated.resize(truncated.size() / 3);
    }
    struct Case {
        const char* what;
        Ref<NSURL> url;
    } cases[] = {
        { "empty", file("empty.mov", "") },
        { "garbage", file("garbage.mov", std::string(4096, '\x5a')) },
        { "a third of a movie", file("truncated.mov", truncated) },
        { "missing", NSURL::fileURLWithPath("/var/mobile/Movies/none.mov") },
        { "outside the device", NSURL::fileURLWithPath("/../../../etc/hostname") },
        { "not a file", NSURL::URLWithString("https://example.invalid/clip.mov") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto asset = AVAsset::assetWithURL(c.url);
        EXPECT_TRUE(asset->tracks().empty());
        EXPECT_EQ(asset->duration(), kCMTimeZero);
        EXPECT_FALSE(asset->isPlayable());
        // Declared inside the loop so that an error left by an earlier case cannot satisfy the
        // check.
        Ref<NSError> error;
        auto generator = AVAssetImageGenerator::assetImageGeneratorWithAsset(asset);
        EXPECT_FALSE(generator->copyCGImageAtTime(CMTimeMake(1, 60), nullptr, &error));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain(), AVFoundationErrorDomain);
    }
}

TEST_F(AssetTest, ImageGeneratorAppliesThePreferredTransform)
{
    auto asset = AVAsset::assetWithURL(movie({ .width = 64, .height = 48, .frames = 6, .frameRate = 10, .rotation = 90 }));
    auto generator = AVAssetImageGenerator::assetImageGeneratorWithAsset(asset);
    CMTime actual = kCMTimeInvalid;
    Ref<NSError> error;
    // The transform is off by default, so the picture comes out as stored, 64 x 48.
    CGImageRef stored = generator->copyCGImageAtTime(CMTimeMake(1, 60), &actual, &error);
    ASSERT_TRUE(stored) << error->localizedDescription();
    EXPECT_EQ(stored->width(), 64u);
    EXPECT_EQ(stored->height(), 48u);

    generator->setAppliesPreferredTrackTransform(true);
    generator->setRequestedTimeToleranceBefore(kCMTimeZero);
    generator->setRequestedTimeToleranceAfter(kCMTimeZero);
    // At 10 frames per second 0.35 s falls in frame 3, shown from 0.3 to 0.4 s. With both
    // tolerances at zero the generator may not substitute a neighbour.
    CGImageRef shown = generator->copyCGImageAtTime(CMTimeMakeWithSeconds(0.35, 600), &actual, &error);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->width(), 48u);
    EXPECT_EQ(shown->height(), 64u);
    EXPECT_NEAR(CMTimeGetSeconds(actual), 0.3, 1e-3); // the frame on screen at 0.35 s
    EXPECT_TRUE(avtest::pixelNear(*shown, 24, 32, avtest::frameColour(3)));

    CGImageRef late = generator->copyCGImageAtTime(CMTimeMakeWithSeconds(10, 600), &actual, &error);
    ASSERT_TRUE(late) << "a time past the end gives the last frame";
    EXPECT_TRUE(avtest::pixelNear(*late, 24, 32, avtest::frameColour(5)));

    // The limit bounds both sides of the 48 x 64 picture.
    generator->setMaximumSize({ 24, 24 });
    CGImageRef small = generator->copyCGImageAtTime(kCMTimeZero, nullptr, nullptr);
    ASSERT_TRUE(small);
    EXPECT_LE(small->width(), 24u);
    EXPECT_LE(small->height(), 24u);
}

} // namespace
