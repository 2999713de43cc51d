// Saving from the editor: the flattened photo and the exported movie in the library, the
// toasts, the dismissal, and every failure that leaves the editor open with the red toast.
#include "EditorFixture.h"

#include <AVFoundation/AVAsset.h>
#include <AVFoundation/AVAssetImageGenerator.h>
#include <CoreMedia/CMTime.h>
#include <Foundation/Faults.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// Drives the editor's save button from tap to result and checks what the user, the library and the
// log each get. A case presents a photo or a movie written for it, often draws one white line,
// taps save and waits for a toast. It then reads the saved file back from the library and probes
// single pixels, sizes or durations. Failures are brought about through shared process state (the
// disk fault, the photo permissions, the Documents folder), set before the tap that should fail
// and undone where the case goes on afterwards.
struct Saving : EditorFixture {
    static constexpr RGB photoColour { 40, 60, 200 };

    // Draws a white line from (100, 300) to (300, 300) in window points.
    void drawLine()
    {
        // The drag has to fall between these two taps: the first starts drawing, and done ends it
        // so that save can be tapped next.
        tap(*editor->drawButton);
        UITouchSynthesis::drag(CGPointMake(100, 300), CGPointMake(300, 300), 0.2);
        tap(*editor->doneButton);
    }
    void expectToast(const std::string& title, const std::string& message, const std::string& icon, const UIColor& tint)
    {
        // A fatal assertion returns from this helper, not from the calling test. Stopping here on
        // a missing toast keeps the search below from being dereferenced at its end.
        ASSERT_TRUE(waitForToast(title));
        auto shown = toasts();
        // Matches by title alone, so with two toasts of one title on screen the first in the list
        // is the one checked.
        auto toast = std::find_if(shown.begin(), shown.end(), [&](const Toast& t) { return t.title == title; });
        EXPECT_EQ(toast->message, message);
        EXPECT_EQ(toast->icon, icon);
        EXPECT_EQ(toast->tint, tint.CGColor());
    }
    // The editor is gone after its animated dismissal.
    testing::AssertionResult dismissed()
    {
        advance(0.3);
        if (root->presentedViewController())
            return testing::AssertionFailure() << "the editor is still shown";
        return testing::AssertionSuccess();
    }
    static Ref<AVURLAsset> libraryVideo()
    {
        auto videos = library(PHAssetMediaType::Video);
        // Null for an empty library and also for two or more videos, so a caller's check for a
        // video catches a duplicate export as well as a missing one.
        return videos->count() == 1 ? AVURLAsset::URLAssetWithURL(videos->firstObject()->fileURL()) : nullptr;
    }
    static CGImageRef frameAt(const Ref<AVAsset>& asset, double seconds)
    {
        auto generator = make<AVAssetImageGenerator>(asset);
        // Turns the frame the way a player would show it, so the probe coordinates are those of
        // the upright picture.
        generator->setAppliesPreferredTrackTransform(true);
        // The time is counted in 600ths of a second, so 0.1 becomes 60/600. No error is collected;
        // a failure shows as a null image, which the caller has to check.
        return generator->copyCGImageAtTime(CMTimeMakeWithSeconds(seconds, 600), nullptr, nullptr);
    }
    bool printedLineStartingWith(const std::string& start) const
    {
        for (const auto& line : log.lines())
            if (line.rfind(start, 0) == 0)
                return true;
        return false;
    }
    // A path on the simulated device. Standard file calls need it passed through host() first,
    // while writeHost and readHost take it as it is.
    std::string exportPath() const { return documentsPath() + "/video.mp4"; }
};

} // namespace

TEST_F(Saving, APhotoIsFlattenedAtTheScreensScaleWithTheStrokeAndTheEditorCloses)
{
    // Filling 390 x 844 points takes a scale of max(390/300, 844/400) = 2.11, so the photo becomes
    // 633 x 844 with its sides cropped, and its colour reaches every edge of the canvas.
    presentPhoto(solidPhoto(300, 400, photoColour));
    drawLine();
    tap(*editor->saveButton);
    expectToast("Successfully", "Saved photo to library", "photo.fill", UIColor::systemGreenColor());
    EXPECT_TRUE(dismissed());

    auto photos = library(PHAssetMediaType::Image);
    ASSERT_EQ(photos->count(), 1u);
    auto saved = UIImage::imageWithContentsOfFile(photos->firstObject()->fileURL()->path());
    ASSERT_TRUE(saved);
    const CGImage& pixels = *saved->CGImage();
    // 390 x 844 points at 3 pixels each give 1170 x 2532.
    ASSERT_EQ(pixels.width(), 1170u) << "the canvas at 3x, not the photo's 300 x 400";
    ASSERT_EQ(pixels.height(), 2532u);
    // In pixels the stroke runs from x 300 to 900 at y 900, so these probes lie near both ends and
    // in the middle.
    for (int x : { 330, 600, 880 })
        EXPECT_TRUE(pixelNear(pixels, x, 900, { 255, 255, 255 })) << "under the stroke";
    EXPECT_TRUE(pixelNear(pixels, 600, 1500, photoColour)) << "the photo, aspect-filled";
    // 30 pixels are 10 points below the stroke's centre line, which bounds how thick it may be.
    EXPECT_TRUE(pixelNear(pixels, 600, 930, photoColour)) << "beside the stroke";
    EXPECT_TRUE(pixelNear(pixels, 1100, 300, photoColour)) << "no buttons in the picture";
}

TEST_F(Saving, APhotoTheAlbumRefusesLeavesTheEditorOpenForAnotherTry)
{
    presentPhoto();
    drawLine();
    // Set after the photo is on screen, so that the save is what meets the full disk.
    Faults::set(Fault::diskFull, true);
    tap(*editor->saveButton);
    expectToast("Failed", "Save photo to library", "photo.fill", UIColor::systemRedColor());
    // Long enough for a mistaken dismissal to finish, so the check below would notice it.
    advance(2);
    EXPECT_TRUE(editorIsShown());
    EXPECT_EQ(library(PHAssetMediaType::Image)->count(), 0u);
    // The flag has to drop after a failure, or the second tap below would be ignored as a save
    // still running.
    EXPECT_FALSE(editor->isSaving());

    Faults::set(Fault::diskFull, false);
    tap(*editor->saveButton);
    expectToast("Successfully", "Saved photo to library", "photo.fill", UIColor::systemGreenColor());
    EXPECT_TRUE(dismissed());
    // One photo after two taps: the refused attempt left nothing behind.
    EXPECT_EQ(library(PHAssetMediaType::Image)->count(), 1u);
}

TEST_F(Saving, AVideoIsExportedWithTheStrokeOnEveryFrameAndAddedToTheLibrary)
{
    // Recorded upright: stored 640 x 360, shown 360 x 640 after the quarter turn.
    auto url = writeMovie({ .width = 640, .height = 360, .seconds = 2, .rotation = 90 });
    presentVideo(url);
    drawLine();
    tap(*editor->saveButton);
    // The export outlives the tap, so the flag must already be up when the tap returns.
    EXPECT_TRUE(editor->isSaving());
    expectToast("Successfully", "Saved video to library", "video.fill", UIColor::systemGreenColor());
    EXPECT_TRUE(dismissed());
    EXPECT_TRUE(std::filesystem::exists(host(exportPath()))) << "the export stays in Documents";

    auto video = libraryVideo();
    ASSERT_TRUE(video);
    EXPECT_TRUE(log.contains(video->URL()->absoluteString())) << "the file of the newest video is written out";
    EXPECT_NEAR(CMTimeGetSeconds(video->duration()), 2.0, 0.15);
    EXPECT_EQ(video->tracksWithMediaType(AVMediaTypeAudio).size(), 1u);
    auto track = video->tracksWithMediaType(AVMediaTypeVideo).front();
    EXPECT_EQ(track->naturalSize(), CGSizeMake(360, 640)) << "render size: the portrait track's sides swapped";
    // The quarter turn is now in the pixels themselves. Were it also left in the transform,
    // players would turn the picture twice.
    EXPECT_EQ(track->preferredTransform(), CGAffineTransformIdentity);

    // The line at y 300 of 844 points, x 100...300 of 390, stretched onto 360 x 640: y 227.5,
    // x 92...277, 3.8 pixels thick.
    for (double at : { 0.1, 1.5 }) {
        // One time near the start and one late in the two seconds, to catch a stroke that covers
        // just part of the movie. The wide colour tolerance of 40 allows for lossy video
        // compression.
        SCOPED_TRACE(at);
        auto frame = frameAt(video, at);
        ASSERT_TRUE(frame);
        EXPECT_TRUE(pixelNear(*frame, 185, 227, { 255, 255, 255 }, 40)) << "on the stroke";
        EXPECT_TRUE(pixelNear(*frame, 185, 450, photoColour, 40)) << "the video elsewhere";
        EXPECT_TRUE(pixelNear(*frame, 60, 227, photoColour, 40)) << "left of the stroke's start";
    }
}

TEST_F(Saving, ALandscapeVideoKeepsItsSizeAndASecondExportReplacesTheFile)
{
    // An export session does not write over an existing file, so this case passes only if the
    // leftover is removed first.
    writeHost(exportPath(), "left over from an earlier export");
    auto url = writeMovie({ .width = 160, .height = 90 });
    presentVideo(url);
    tap(*editor->saveButton);
    ASSERT_TRUE(waitForToast("Successfully"));
    auto video = libraryVideo();
    ASSERT_TRUE(video);
    EXPECT_EQ(video->tracksWithMediaType(AVMediaTypeVideo).front()->naturalSize(), CGSizeMake(160, 90));
    EXPECT_NE(readHost(exportPath()), "left over from an earlier export");
}

TEST_F(Saving, AVideoLongerThanAMinuteExportsWhole)
{
    // Tiny frames at 2 per second keep the long movie cheap: 62 seconds are 124 frames. It also
    // has no audio track, which the export must cope with.
    auto url = writeMovie({ .width = 64, .height = 36, .seconds = 62, .frameRate = 2, .audio = false });
    presentVideo(url);
    tap(*editor->saveButton);
    expectToast("Successfully", "Saved video to library", "video.fill", UIColor::systemGreenColor());
    auto video = libraryVideo();
    ASSERT_TRUE(video);
    // Above 61, so that an export cut at one minute fails.
    EXPECT_GT(CMTimeGetSeconds(video->duration()), 61.0);
}

TEST_F(Saving, ASecondTapWhileTheExportRunsIsIgnored)
{
    presentVideo(writeMovie({}));
    // Three taps in one turn of the loop, before the first export can have finished.
    for (int i = 0; i < 3; ++i)
        editor->saveButton->sendActionsForControlEvents(UIControlEventTouchUpInside);
    ASSERT_TRUE(editor->isSaving());
    ASSERT_TRUE(waitForToast("Successfully"));
    // Lets any further export run to its end, so that the counts below would include it.
    settle();
    EXPECT_EQ(toasts().size(), 1u);
    EXPECT_EQ(library(PHAssetMediaType::Video)->count(), 1u);
    EXPECT_FALSE(log.contains("The export did not complete")) << "no second export into the same file";
}

// Each failure: one line saying what went wrong, the red toast, the editor still open.
TEST_F(Saving, AVideoSaveThatFailsShowsTheRedToastAndKeepsTheEditor)
{
    enum class Source { movie, notAMovie, none };
    struct Case {
        const char* what;
        Source source;
        // Runs after the editor is presented and just before the tap, so the fault hits the save
        // and not the setup.
        std::function<void()> before;
        // The start of the expected log line; where it ends in a colon, details follow that the
        // test does not pin down.
        const char* line;
    };
    const Case cases[] = {
        { "the library refuses the video", Source::movie, [] { PrivacyStore::setStatus("photos", PrivacyStore::Status::denied); },
            "The library refused the video: " },
        { "the export does not complete", Source::movie, [] { Faults::set(Fault::diskFull, true); }, "The export did not complete: " },
        { "the source has no video track", Source::notAMovie, [] {}, "The video has no video track: " },
        { "there is no video at all", Source::none, [] {}, "There is no video to export" },
    };
    // Both sources are written before the loop, while the disk still accepts files.
    writeHost("/var/mobile/tmp/broken.mov", "not a movie");
    auto movie = writeMovie({});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Otherwise a line printed by an earlier case could satisfy this one.
        log.clear();
        presentVideo(c.source == Source::movie       ? movie
                : c.source == Source::notAMovie ? NSURL::fileURLWithPath("/var/mobile/tmp/broken.mov")
                                                : nullptr);
        c.before();
        tap(*editor->saveButton);
        expectToast("Failed", "Save video to library", "video.fill", UIColor::systemRedColor());
        EXPECT_TRUE(printedLineStartingWith(c.line)) << c.line;
        advance(2);
        EXPECT_TRUE(editorIsShown());
        EXPECT_FALSE(editor->isSaving()) << "save can be tapped again";
        EXPECT_EQ(library(PHAssetMediaType::Video)->count(), 0u);
        // Hands the next case a working disk, photo access and a root with nothing presented.
        Faults::clearAll();
        PrivacyStore::setStatus("photos", PrivacyStore::Status::authorized);
        root->dismissViewControllerAnimated(false);
        advance(1);
    }
}

TEST_F(Saving, AStaleExportThatCannotBeRemovedStopsTheExport)
{
    writeHost(exportPath(), "stale");
    // The documents folder made undeletable-from: immutable (as root) or read-only (otherwise).
    std::string folder = host(documentsPath());
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    int flags = 0;
    // True only if the flags could be read and then set. The comma expression adds the new bit to
    // the flags just read, so the folder's other flags are kept.
    bool immutable = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags |= FS_IMMUTABLE_FL, ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
    if (!immutable)
        std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    // Must run on every way out, or the folder stays locked for later cleanup. The flag is cleared
    // first because an immutable folder refuses permission changes too.
    auto restore = [&] {
        if (immutable) {
            flags &= ~FS_IMMUTABLE_FL;
            ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
        ::close(fd);
    };
    // Tries the deletion itself rather than trusting the lock. If it succeeds, or the file is
    // already gone, there is nothing left to test.
    if (::unlink(host(exportPath()).c_str()) == 0 || errno == ENOENT) {
        restore();
        GTEST_SKIP() << "this file system lets the stale file go";
    }

    presentVideo(writeMovie({}));
    tap(*editor->saveButton);
    // Read straight after the tap, without waiting: the failed removal is reported before any
    // export begins. Unlocking comes before the assertions, so a failing one cannot leave the
    // folder locked.
    auto shown = toasts();
    restore();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Failed");
    EXPECT_EQ(shown[0].message, "Save video to library");
    EXPECT_TRUE(printedLineStartingWith("Unable to delete file: "));
    EXPECT_EQ(readHost(exportPath()), "stale");
    EXPECT_TRUE(editorIsShown());
}

TEST_F(Saving, AVideoThatCannotBeLookedUpAfterwardsIsStillReportedSaved)
{
    // May add to the library, may not read it: the newest video cannot be fetched.
    PrivacyStore::setStatus("photos", PrivacyStore::Status::denied);
    // Adding and reading are separate permissions. The lookup after the save merely feeds the log,
    // so its failure must not turn a finished save into a red toast.
    PrivacyStore::setStatus("photosAddOnly", PrivacyStore::Status::authorized);
    presentVideo(writeMovie({}));
    tap(*editor->saveButton);
    expectToast("Successfully", "Saved video to library", "video.fill", UIColor::systemGreenColor());
    EXPECT_TRUE(log.contains("The saved video was not found in the library"));
    EXPECT_TRUE(dismissed());
}
