// The export session: the core-animation layer tree drawn over every frame at render size, the
// source audio kept, and the device's refusals (an instruction that does not cover the asset,
// an existing output file).
#include "../AVTestSupport.h"

#include <AVFoundation/AVAssetExportSession.h>
#include <AVFoundation/AVAssetImageGenerator.h>
#include <AVFoundation/AVError.h>
#include <CoreMedia/CMTimeRange.h>

namespace {

using avtest::Outcome;

// Exports a five-frame clip through a video composition, then reopens the written movie and
// compares single pixels with known colours. Each test builds its composition from the fixture's
// asset and track, run() starts the export and waits for the handler, and frameAt() decodes a
// frame from the result. This colour links the two ends: squareOverlay() paints with it and the
// pixel checks look for it. The output path is shared within a test, so a file left there changes
// the outcome of the next export.
constexpr avtest::Colour overlayColour { 250, 20, 200 };

class ExportTest : public avtest::DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        avtest::writeMovie(host("/var/mobile/Movies/clip.mov"), { .width = 64, .height = 48, .frames = 5, .frameRate = 10 });
        asset = AVURLAsset::URLAssetWithURL(NSURL::fileURLWithPath("/var/mobile/Movies/clip.mov"));
        // at() throws if the clip has no video track, so a bad fixture stops here and not later in
        // a composition.
        track = asset->tracksWithMediaType(AVMediaTypeVideo).at(0);
    }

    // The editor's composition: one instruction of `covered` seconds, the track's transform at 0,
    // a parent and a video layer filling (0, 0, 64 x 48), and `overlay` over them.
    Ref<AVMutableVideoComposition> composition(double covered, Ref<CALayer> overlay, CGRect videoFrame = { { 0, 0 }, { 64, 48 } })
    {
        auto instruction = AVMutableVideoCompositionLayerInstruction::videoCompositionLayerInstructionWithAssetTrack(track);
        instruction->setTransform(track->preferredTransform(), kCMTimeZero);
        // The opacity drops to zero only at the asset's end, 0.5 s, so it hides none of the clip's
        // frames.
        instruction->setOpacity(0.0, asset->duration());
        auto main = AVMutableVideoCompositionInstruction::videoCompositionInstruction();
        // The tests pass 60 s to cover the 0.5 s clip with room to spare, or 0.25 s to stop short
        // of its end.
        main->setTimeRange(CMTimeRangeMake(kCMTimeZero, CMTimeMakeWithSeconds(covered, 30)));
        main->setLayerInstructions({ instruction });

        auto parent = CALayer::layer();
        auto video = CALayer::layer();
        parent->setFrame({ { 0, 0 }, { 64, 48 } });
        video->setFrame(videoFrame);
        // Sublayers are drawn in the order they are added, so the video must go in before the
        // overlay or it would cover it.
        parent->addSublayer(video);
        if (overlay)
            parent->addSublayer(overlay);

        auto vc = AVMutableVideoComposition::videoComposition();
        vc->setRenderSize({ 64, 48 });
        vc->setFrameDuration(CMTimeMake(1, 30));
        vc->setRenderScale(1.0);
        // The tool takes both layers: frames of the movie appear in `video`, and the tree under
        // `parent` is what gets rendered. `video` therefore has to be inside `parent`.
        vc->setAnimationTool(AVVideoCompositionCoreAnimationTool::videoCompositionCoreAnimationToolWithPostProcessingAsVideoLayers({ video }, parent));
        vc->setInstructions({ main });
        return vc;
    }

    // A 16 x 12 opaque square at (8, 8) on a transparent overlay the size of the frame.
    static Ref<CALayer> squareOverlay()
    {
        auto overlay = CALayer::layer();
        overlay->setFrame({ { 0, 0 }, { 64, 48 } });
        auto square = CALayer::layer();
        square->setFrame({ { 8, 8 }, { 16, 12 } });
        // Layer colours run from 0 to 1, so the byte values are divided by 255; 250 becomes about
        // 0.98.
        square->setBackgroundColor(CGColor { overlayColour[0] / 255.0, overlayColour[1] / 255.0, overlayColour[2] / 255.0, 1 });
        overlay->addSublayer(square);
        return overlay;
    }

    // Returns once the completion handler has run, so callers can read the final status and error
    // straight away. A failed export is not a test failure here, because the refusal test expects
    // one.
    Ref<AVAssetExportSession> run(const Ref<AVVideoComposition>& vc, const char* output = "/var/mobile/Movies/out.mov")
    {
        auto exporter = AVAssetExportSession::exportSessionWithAsset(asset, AVAssetExportPresetHighestQuality);
        EXPECT_TRUE(exporter);
        exporter->setOutputFileType(AVFileTypeQuickTimeMovie);
        exporter->setOutputURL(NSURL::fileURLWithPath(output));
        exporter->setVideoComposition(vc);
        Outcome<bool> done;
        exporter->exportAsynchronouslyWithCompletionHandler([&] { done.set(true); });
        // The start call itself must move the status on from unknown, before any waiting.
        EXPECT_NE(exporter->status(), AVAssetExportSessionStatus::unknown);
        EXPECT_TRUE(done.wait(60));
        EXPECT_FALSE(done.ranOnMainThread());
        return exporter;
    }

    // Opens the file as a new asset, so the pixels come from what was written and not from the
    // exporter's state. Zero tolerances pin the frame to the one on screen at `seconds`; callers
    // must check the result for null.
    static CGImageRef frameAt(const char* path, double seconds)
    {
        auto generator = AVAssetImageGenerator::assetImageGeneratorWithAsset(AVAsset::assetWithURL(NSURL::fileURLWithPath(path)));
        generator->setRequestedTimeToleranceBefore(kCMTimeZero);
        generator->setRequestedTimeToleranceAfter(kCMTimeZero);
        return generator->copyCGImageAtTime(CMTimeMakeWithSeconds(seconds, 600), nullptr, nullptr);
    }

    Ref<AVURLAsset> asset;
    Ref<AVAssetTrack> track;
};

TEST_F(ExportTest, TheOverlayLiesWhereTheLayerTreePutsIt)
{
    auto exporter = run(composition(60, squareOverlay()));
    ASSERT_EQ(exporter->status(), AVAssetExportSessionStatus::completed)
        << (exporter->error() ? exporter->error()->localizedDescription() : "");
    EXPECT_FLOAT_EQ(exporter->progress(), 1);

    auto out = AVAsset::assetWithURL(NSURL::fileURLWithPath("/var/mobile/Movies/out.mov"));
    EXPECT_NEAR(CMTimeGetSeconds(out->duration()), 0.5, 0.05);
    EXPECT_EQ(out->tracksWithMediaType(AVMediaTypeAudio).size(), 1u) << "the source sound is kept";
    for (int frame : { 0, 3 }) {
        SCOPED_TRACE(frame);
        // The extra 0.01 s puts the request inside the frame and not on its boundary, where
        // rounding could pick the one before: frame 3 is read at 0.31 s.
        CGImageRef image = frameAt("/var/mobile/Movies/out.mov", frame * 0.1 + 0.01);
        ASSERT_TRUE(image);
        ASSERT_EQ(image->width(), 64u);
        // Just inside the square's corners, and just outside them.
        for (auto [x, y] : { std::pair { 9, 9 }, { 22, 9 }, { 9, 18 }, { 22, 18 } })
            EXPECT_TRUE(avtest::pixelNear(*image, x, y, overlayColour)) << x << ", " << y;
        // The square covers columns 8 to 23 and rows 8 to 19, so these points lie at least three
        // pixels clear of it and must show the video through the transparent overlay. Were the y
        // axis flipped, the square would sit in rows 28 to 39 and the inner points would fail.
        for (auto [x, y] : { std::pair { 5, 5 }, { 27, 5 }, { 5, 23 }, { 27, 23 }, { 50, 40 } })
            EXPECT_TRUE(avtest::pixelNear(*image, x, y, avtest::frameColour(frame))) << x << ", " << y;
    }
}

TEST_F(ExportTest, AVideoLayerThatDoesNotFillTheFrameIsComposedPerFrame)
{
    // The video in the left half only: the right half is the parent's background.
    auto vc = composition(60, nullptr, { { 0, 0 }, { 32, 48 } });
    // animationLayer() gives back the `parent` layer that composition() passed to the tool, so its
    // background can still be set before the export starts.
    vc->animationTool()->animationLayer()->setBackgroundColor(CGColor { 1, 1, 1, 1 });
    auto exporter = run(vc);
    ASSERT_EQ(exporter->status(), AVAssetExportSessionStatus::completed);
    CGImageRef image = frameAt("/var/mobile/Movies/out.mov", 0.21);
    ASSERT_TRUE(image);
    // The two points are the centres of the halves; 0.21 s falls in source frame 2, shown from 0.2
    // to 0.3 s.
    EXPECT_TRUE(avtest::pixelNear(*image, 16, 24, avtest::frameColour(2)));
    EXPECT_TRUE(avtest::pixelNear(*image, 48, 24, { 255, 255, 255 }));
}

TEST_F(ExportTest, RefusalsFailTheExport)
{
    struct Case {
        const char* what;
        double covered;
        bool existingFile;
        long code;
    } cases[] = {
        { "an instruction that stops short of the end", 0.25, false, AVErrorInvalidVideoComposition },
        { "a file already at the output", 60, true, AVErrorFileAlreadyExists },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the output of the previous case, so that each case has a single reason to fail
        // and the error code is unambiguous.
        std::filesystem::remove(host("/var/mobile/Movies/out.mov"));
        if (c.existingFile) {
            avtest::writeMovie(host("/var/mobile/Movies/out.mov"), { .frames = 1 });
        }
        // file_size() throws for a missing path, hence the test for existence first; the value is
        // used only when the case created a file.
        const auto before = std::filesystem::exists(host("/var/mobile/Movies/out.mov")) ? std::filesystem::file_size(host("/var/mobile/Movies/out.mov")) : 0;
        auto exporter = run(composition(c.covered, squareOverlay()));
        EXPECT_EQ(exporter->status(), AVAssetExportSessionStatus::failed);
        ASSERT_TRUE(exporter->error());
        EXPECT_EQ(exporter->error()->domain(), AVFoundationErrorDomain);
        EXPECT_EQ(exporter->error()->code(), c.code);
        if (c.existingFile) {
            EXPECT_EQ(std::filesystem::file_size(host("/var/mobile/Movies/out.mov")), before) << "the old file is untouched";
        }
    }
    EXPECT_STREQ(AVErrorDescription(AVErrorInvalidVideoComposition), "Operation Stopped");
    EXPECT_STREQ(AVErrorDescription(AVErrorFileAlreadyExists), "Cannot Save");
    // An unknown preset name gives no session at all, not one that fails later.
    EXPECT_FALSE(AVAssetExportSession::exportSessionWithAsset(asset, "AVAssetExportPresetNoSuchThing"));
}

// A cancel that comes before the start must hold: the later start still calls the handler, and the
// status ends as cancelled and not completed.
TEST_F(ExportTest, CancelledBeforeItRuns)
{
    auto exporter = AVAssetExportSession::exportSessionWithAsset(asset, AVAssetExportPresetHighestQuality);
    exporter->setOutputFileType(AVFileTypeQuickTimeMovie);
    exporter->setOutputURL(NSURL::fileURLWithPath("/var/mobile/Movies/out.mov"));
    exporter->cancelExport();
    Outcome<bool> done;
    exporter->exportAsynchronouslyWithCompletionHandler([&] { done.set(true); });
    ASSERT_TRUE(done.wait());
    EXPECT_EQ(exporter->status(), AVAssetExportSessionStatus::cancelled);
}

} // namespace
