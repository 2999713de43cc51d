// What the camera screen does with finished captures and the engine's other reports: the
// thumbnail, the library, the focus mark, the failure alert and the log lines.
#include "CameraScreenFixture.h"

#include <Tavik/editor/PhotoEditorViewController.h>

#include <AVFoundation/CaptureProfile.h>
#include <Foundation/NSSearchPaths.h>
#include <Foundation/NSURL.h>
#include <QuartzCore/CALayer.h>
#include <UIKit/UIAlertController.h>
#include <UIKit/UIKitAutomation.h>

#include <gmock/gmock.h>

using testing::ElementsAre;

namespace {

// Its helpers act through taps and holds, then wait for a result, because captures and saves
// finish off the manual clock. Those that assert return void, as a fatal assertion can only leave
// a void function, and a failure there ends the helper while the calling test runs on.
struct CaptureResults : CameraScreenFixture {
    void TearDown() override
    {
        // One test registers a changed profile under this name. Dropping it after each case keeps
        // a front camera without formats from reaching the next one, and does no harm to the cases
        // that registered nothing.
        CaptureProfile::forget("iphone-14");
        CameraScreenFixture::TearDown();
    }

    // Only for tests with the editor switch off: with it on, nothing is saved and the awaited line
    // would not come.
    void takePhoto()
    {
        tap(*camera->captureButton);
        ASSERT_TRUE(waitForLine("Finished saved photo to library!"));
    }
    // Holds the capture button until the recording has really started on the session queue,
    // keeps it down `seconds` longer (running `halfway` half-way through) and lifts it.
    void holdToRecord(double seconds, const std::function<void()>& halfway = nullptr)
    {
        UITouchSynthesis::TouchSession finger;
        // The finger stays down across the waits below, so the hold lasts as long as the recording
        // takes to start, plus the requested time.
        auto down = finger.down(centreInWindow(*camera->captureButton));
        advance(0.35);
        // The flag is set by work on the session queue, which the manual clock does not drive, so
        // the helper polls for it instead of trusting the 0.35 s. Counting `seconds` from here
        // gives the movie its length however late the queue ran.
        ASSERT_TRUE(Dispatch::runUntil([&] { return camera->isVideoRecording.load(); }));
        if (halfway) {
            // The two halves add up to the same hold as the plain branch: with `seconds` 1 the
            // callback runs 0.5 s after the start was seen and the finger lifts at 1 s.
            advance(seconds / 2);
            halfway();
            advance(seconds / 2);
        } else {
            advance(seconds);
        }
        finger.up(down);
    }
    // Needs the editor switch off, as takePhoto does. Tests that expect a failed save or the
    // editor call holdToRecord directly, since the success line would keep them waiting in vain.
    void recordVideo(double seconds)
    {
        holdToRecord(seconds);
        ASSERT_TRUE(waitForLine("Succesfully saved video to library"));
    }
    // Both conditions must hold for the same line, so a matching prefix in one line and the text
    // in another do not count. It serves messages whose tail is an error's description, which the
    // tests do not pin word for word.
    bool printedLineStartingWith(const std::string& prefix, const std::string& containing = "") const
    {
        for (const auto& line : log.lines())
            if (line.starts_with(prefix) && line.find(containing) != std::string::npos)
                return true;
        return false;
    }
    // Waits for the toast of a failed save: the only one, titled "Failed", its icon red.
    void expectFailureToast(const std::string& message, const std::string& symbol)
    {
        ASSERT_TRUE(Dispatch::runUntil([&] { return !toasts().empty(); }));
        // The whole list is compared, so a second toast beside the expected one fails the test
        // too.
        EXPECT_EQ(toasts(), (std::vector<std::pair<std::string, std::string>> { { "Failed", message } }));
        // The toast is looked up as the window's topmost subview; the cast gives null if something
        // else lies on top, and the assertion stops before it is used.
        auto indicator = cast<HUDIndicatorView>(window->subviews().back());
        ASSERT_TRUE(indicator);
        EXPECT_EQ(symbolOf(*cast<UIImageView>(indicator->iconView)), symbol);
        EXPECT_TRUE(sameColour(indicator->iconView->tintColor(), UIColor::systemRedColor()));
    }
    // Names of the movies in the temporary folder.
    static std::vector<std::string> temporaryMovies()
    {
        std::vector<std::string> found;
        // A folder that cannot be listed yields an empty list here, the same result as a folder
        // without movies.
        for (const auto& name : NSFileManager::defaultManager()->contentsOfDirectoryAtPath(NSTemporaryDirectory(), nullptr).value_or(std::vector<std::string> {}))
            if (name.ends_with(".mov"))
                found.push_back(name);
        return found;
    }
    // A movie file in the temporary folder that holds no movie.
    Ref<NSURL> brokenMovie() const
    {
        // The name ends like a recording's while the content is plain text, so the screen gets a
        // URL that exists but has no frame to read.
        std::string path = NSTemporaryDirectory() + "/broken.mov";
        writeHost(path, "not a movie");
        return NSURL::fileURLWithPath(path);
    }
    // The focus marks on the root view now.
    std::vector<Ref<UIImageView>> focusMarks() const
    {
        std::vector<Ref<UIImageView>> found;
        // A mark is told by its class and its 35 by 35 bounds. Bounds ignore the transform, so a
        // mark scaled to 1.25 still matches, whereas its frame would measure 43.75. The thumbnail
        // is an image view too and is excluded by identity.
        for (const auto& view : camera->view()->subviews())
            if (auto image = cast<UIImageView>(view); image && image != camera->previewImage && image->bounds().size == CGSizeMake(35, 35))
                found.push_back(image);
        return found;
    }
    Ref<PhotoEditorViewController> presentedEditor() const { return cast<PhotoEditorViewController>(camera->presentedViewController()); }
    // The editor a tap on the thumbnail opens.
    Ref<PhotoEditorViewController> openThumbnail()
    {
        // The result is null when the tap presents nothing, or something other than an editor, so
        // callers assert it before use.
        tap(*camera->previewImage);
        settle();
        return presentedEditor();
    }
    // In video mode on the last recording.
    void expectEditingTheVideo(const PhotoEditorViewController& editor) const
    {
        // False stands for video in this flag and true for a photo. The photo must be null as
        // well, so an earlier picture cannot linger in an editor opened for a movie.
        EXPECT_FALSE(editor.checkVideoOrIamge);
        EXPECT_EQ(editor.videoURL, camera->captureVideoURL);
        EXPECT_FALSE(editor.photo);
    }
    // Reads the presentation layer, which holds the value on screen in the middle of an animation.
    // The view's own alpha and transform take the final value as soon as the animation is set up,
    // so they cannot show its progress.
    static double shownAlpha(const UIView& view) { return view.layer()->presentationLayer()->opacity(); }
    static CGAffineTransform shownTransform(const UIView& view) { return view.layer()->presentationLayer()->affineTransform(); }
};

} // namespace

TEST_F(CaptureResults, PhotoWithTheSwitchOffIsSavedAndShownInTheThumbnail)
{
    // The switch counts as on when nothing is stored, so tests that want the screen itself to save
    // store false first, before the screen is presented.
    storeEditorSwitch(false);
    presentRunningCamera();
    takePhoto();
    // Comparing with a filled optional makes an unset value fail as well as a wrong one.
    EXPECT_EQ(camera->didCapturePhoto, std::optional<bool>(true));
    ASSERT_TRUE(camera->captureImage);
    EXPECT_EQ(libraryCount(PHAssetMediaType::Image), 1u);
    // The count is checked, not just the presence, so a save reported twice would fail.
    EXPECT_EQ(linesEqualTo("Finished saved photo to library!"), 1u);

    // The pop: at once visible at 1.2, back to identity over 0.4 s.
    const auto& thumbnail = *camera->previewImage;
    EXPECT_EQ(thumbnail.image(), camera->captureImage);
    EXPECT_EQ(thumbnail.alpha(), 1);
    // The model transform is already identity while the pop is still running; only the
    // presentation layer starts at 1.2. That is why the same value is read again from the layer
    // after 0.4 s.
    EXPECT_EQ(thumbnail.transform(), CGAffineTransformIdentity);
    advance(0.4);
    EXPECT_EQ(shownTransform(thumbnail), CGAffineTransformIdentity);

    // The thumbnail takes taps now and opens the editor on the photo.
    auto editor = openThumbnail();
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->checkVideoOrIamge);
    EXPECT_EQ(editor->photo, camera->captureImage);
    // An editor opened on a photo carries no movie URL, the mirror image of expectEditingTheVideo.
    EXPECT_FALSE(editor->videoURL);
}

TEST_F(CaptureResults, AFailedPhotoSaveIsNeverLoggedAsSaved)
{
    storeEditorSwitch(false);
    // Only the photo library is denied. The camera still runs and takes the picture, so the
    // failure can come from nothing but the save.
    PrivacyStore::setStatus("photos", PrivacyStore::Status::denied);
    presentRunningCamera();
    tap(*camera->captureButton);
    ASSERT_TRUE(waitForLine("Failed to save photo to library: The user has denied this app access to the photo library."));
    EXPECT_EQ(libraryCount(PHAssetMediaType::Image), 0u);
    // Checked after the failure line has arrived, when the outcome of the save is known; before
    // that, the absence of the success line would prove nothing.
    EXPECT_FALSE(log.contains("Finished saved photo to library!"));
}

// With the status toasts switched off ("toggleAlert" false), a failed save still shows one.
TEST_F(CaptureResults, AFailedSaveAlwaysShowsARedToast)
{
    storeEditorSwitch(false);
    ASSERT_TRUE(QVPrefsManager().setObject(PlistValue(false), "toggleAlert", "com.quorvane.TavikPrefs"));
    presentRunningCamera();
    // The fault is raised only once the camera is running, so that the full disk meets the save
    // and not the screen's start-up.
    Faults::set(Fault::diskFull, true);
    tap(*camera->captureButton);
    ASSERT_TRUE(Dispatch::runUntil([&] { return printedLineStartingWith("Failed to save photo to library: ", "No space left on device"); }));
    expectFailureToast("Save photo to library", "photo.fill");
    EXPECT_EQ(libraryCount(PHAssetMediaType::Image), 0u);
}

TEST_F(CaptureResults, AFailedVideoSaveShowsARedToastAndSaysWhatFailed)
{
    storeEditorSwitch(false);
    PrivacyStore::setStatus("photos", PrivacyStore::Status::denied);
    presentRunningCamera();
    // The recording itself succeeds, as it goes to the temporary folder; the denied library stops
    // only the save that follows it.
    holdToRecord(1);
    ASSERT_TRUE(waitForLine("Failed to save video to library: The user has denied this app access to the photo library."));
    expectFailureToast("Save video to library", "video.fill");
    EXPECT_FALSE(log.contains("Succesfully saved video to library"));
}

// The editor switch is left on here, so this also shows that the thumbnail pops in that mode.
TEST_F(CaptureResults, ThumbnailPopsFromOnePointTwo)
{
    presentRunningCamera();
    auto photo = UIImage::systemImageNamed("bolt");
    // The delegate method is called directly, with no capture to wait for. The clock has not moved
    // when the first values are read, so the pop is seen at its very start.
    camera->shutterDidTake(camera.get(), photo);
    EXPECT_EQ(camera->previewImage->transform(), CGAffineTransformIdentity) << "model value";
    EXPECT_NEAR(shownTransform(*camera->previewImage).a, 1.2, 1e-6);
    advance(0.2);
    // Half of the 0.4 s has passed. The bounds leave the timing curve open: a linear one would
    // give 1.1, an eased one some other value between 1 and 1.2.
    double halfway = shownTransform(*camera->previewImage).a;
    EXPECT_GT(halfway, 1.0);
    EXPECT_LT(halfway, 1.2);
    advance(0.2);
    EXPECT_NEAR(shownTransform(*camera->previewImage).a, 1.0, 1e-6);
}

TEST_F(CaptureResults, WithTheSwitchOnTheEditorOpensAtOnceAndNothingIsSaved)
{
    presentRunningCamera();
    // Nothing was stored, so this pins the default that the rest of the test relies on.
    ASSERT_EQ(camera->toggleEditor, std::optional<bool>(true));
    tap(*camera->captureButton);
    ASSERT_TRUE(Dispatch::runUntil([&] { return presentedEditor() != nullptr; }));
    auto editor = presentedEditor();
    // Presented without animation: on screen, fully opaque, on the next turn of the loop.
    settle();
    EXPECT_TRUE(editor->hasAppeared());
    // The crossDissolve style checked below would fade the view in if the presentation were
    // animated. Full opacity without moving the clock shows that it was not.
    EXPECT_EQ(editor->view()->layer()->presentationLayer()->opacity(), 1);
    EXPECT_EQ(editor->modalPresentationStyle(), UIModalPresentationStyle::fullScreen);
    EXPECT_EQ(editor->modalTransitionStyle(), UIModalTransitionStyle::crossDissolve);
    EXPECT_TRUE(editor->checkVideoOrIamge);
    EXPECT_EQ(editor->photo, camera->captureImage);

    // A save that should not happen can only be ruled out after it had time to finish, hence two
    // idle seconds before the library and the log are checked.
    advance(2);
    EXPECT_EQ(libraryCount(PHAssetMediaType::Image), 0u);
    EXPECT_FALSE(log.contains("Finished saved photo to library!"));
}

TEST_F(CaptureResults, WithTheSwitchOnAVideoOpensTheEditorInVideoMode)
{
    presentRunningCamera();
    // recordVideo would not do here, because it waits for the save that this mode leaves out.
    holdToRecord(1);
    ASSERT_TRUE(Dispatch::runUntil([&] { return presentedEditor() != nullptr; }));
    expectEditingTheVideo(*presentedEditor());
    advance(1);
    EXPECT_EQ(libraryCount(PHAssetMediaType::Video), 0u);
    EXPECT_FALSE(log.contains("Succesfully saved video to library"));
}

// The order matters: the photo leaves its image behind, and the later video must replace both the
// editor's mode and its content.
TEST_F(CaptureResults, AfterAPhotoAndThenAVideoTheThumbnailOpensTheVideo)
{
    storeEditorSwitch(false);
    presentRunningCamera();
    takePhoto();
    recordVideo(1);
    advance(0.4); // the thumbnail's pop is over
    auto editor = openThumbnail();
    ASSERT_TRUE(editor);
    expectEditingTheVideo(*editor);
}

TEST_F(CaptureResults, VideoWithTheSwitchOffIsSavedAndItsFirstFrameShown)
{
    storeEditorSwitch(false);
    presentRunningCamera();
    recordVideo(1.5);
    EXPECT_TRUE(log.contains("Did Begin Recording"));
    EXPECT_TRUE(log.contains("Did finish Recording"));
    EXPECT_EQ(camera->didCapturePhoto, std::optional<bool>(false));
    ASSERT_TRUE(camera->captureVideoURL);
    EXPECT_EQ(libraryCount(PHAssetMediaType::Video), 1u);
    EXPECT_EQ(libraryCount(PHAssetMediaType::Image), 0u);

    const auto& thumbnail = *camera->previewImage;
    ASSERT_TRUE(thumbnail.image());
    // A real frame is a bitmap with a size; a symbol image here would mean that an icon stood in
    // for it.
    EXPECT_FALSE(thumbnail.image()->isSymbolImage());
    EXPECT_GT(thumbnail.image()->size().width, 0);
    EXPECT_EQ(thumbnail.alpha(), 1);
}

// A recording has two users, the library and the thumbnail. The first movie goes once it is saved
// and a newer one has taken its place; the last goes when the screen closes.
TEST_F(CaptureResults, RecordingsLeaveTheTemporaryFolderOnceTheLibraryHoldsThemAndNothingCanOpenThem)
{
    storeEditorSwitch(false);
    presentRunningCamera();
    recordVideo(1);
    advance(0.1);
    ASSERT_EQ(temporaryMovies().size(), 1u) << "the last capture stays for the thumbnail";
    // The name is copied, since the list it comes from is a temporary that is gone at the end of
    // the statement.
    const std::string first = temporaryMovies()[0];
    recordVideo(1);
    // The count alone would not tell which file went. Two files may exist for a while after the
    // second save, and the wait ends when the one left is not the first.
    ASSERT_TRUE(Dispatch::runUntil([&] { return temporaryMovies().size() == 1 && temporaryMovies()[0] != first; }))
        << "the first recording, in the library and replaced on screen, is removed";
    camera->dismissVC();
    EXPECT_TRUE(Dispatch::runUntil([&] { return temporaryMovies().empty(); })) << "closing the screen removes the last one";
    // Both movies are still in the library after their temporary files have gone, so the clean-up
    // did not cost a recording.
    EXPECT_EQ(libraryCount(PHAssetMediaType::Video), 2u);
}

// The fault comes 0.5 s after the recording was seen to start, so a file is already being written
// when the disk fills, and that partial file is what has to go.
TEST_F(CaptureResults, AFailedRecordingLeavesNoFile)
{
    storeEditorSwitch(false);
    presentRunningCamera();
    // The disk fills up while the movie is being written.
    holdToRecord(1, [] { Faults::set(Fault::diskFull, true); });
    ASSERT_TRUE(Dispatch::runUntil([&] { return printedLineStartingWith("[Shutter]: Movie file finishing error: "); }));
    // Leaves time for the removal, and for a save of the broken movie to show up if one were
    // started.
    advance(0.5);
    EXPECT_THAT(temporaryMovies(), testing::IsEmpty()) << "left in the temporary folder";
    EXPECT_EQ(libraryCount(PHAssetMediaType::Video), 0u);
}

TEST_F(CaptureResults, ReleaseBeforeTheRecordingHasBegunStillEndsIt)
{
    storeEditorSwitch(false);
    presentRunningCamera();
    // Lifted right after the long press is recognised, on the manual clock: the start may
    // still be queued on the session queue when the release arrives. Whether the movie then
    // holds a frame depends on when the session queue ran; either way the recording ends and
    // its file is finished (saved, or reported as holding no data), never left running.
    press(*camera->captureButton, 0.31);
    ASSERT_TRUE(waitForLine("Did finish Recording"));
    // Both outcomes end the wait, since whether a frame was written is up to thread timing.
    // Waiting for the success line alone would fail on runs where the queue was late.
    ASSERT_TRUE(Dispatch::runUntil([&] {
        return log.contains("Succesfully saved video to library") || log.contains("[Shutter]: Movie file finishing error: Cannot Record");
    }));
    // The screen's own flag and the output's state are kept apart, so both are checked for a
    // recording left running.
    EXPECT_FALSE(camera->isVideoRecording);
    EXPECT_FALSE(camera->movieFileOutput.load()->isRecording());
}

TEST_F(CaptureResults, VideoWithoutAReadableFrameKeepsTheOldThumbnailAndLogsTheFailures)
{
    storeEditorSwitch(false);
    presentRunningCamera();
    takePhoto();
    auto photo = camera->previewImage->image();

    auto broken = brokenMovie();
    // Drops the lines of the photo taken above, so that the first line in the log now belongs to
    // the broken movie.
    log.clear();
    camera->shutterDidFinishProcessVideoAt(camera.get(), broken);
    // Read straight after the call, without waiting, so the frame must have been tried and its
    // failure logged before the delegate method returned.
    EXPECT_EQ(camera->previewImage->image(), photo);
    // The mode changes to video even though the thumbnail still shows the photo.
    EXPECT_EQ(camera->didCapturePhoto, std::optional<bool>(false));
    ASSERT_FALSE(log.lines().empty());
    EXPECT_FALSE(log.lines().front().empty()) << "the frame error";

    // The save fails as a whole and logs the error's description.
    ASSERT_TRUE(Dispatch::runUntil([&] { return log.lines().size() >= 2; }));
    settle();
    EXPECT_FALSE(log.contains("Succesfully saved video to library"));
    EXPECT_FALSE(log.lines().back().empty());
    EXPECT_EQ(libraryCount(PHAssetMediaType::Video), 0u);
}

// Reading a frame and opening the editor are independent: the thumbnail stays hidden, yet the
// editor gets the URL as it was handed in.
TEST_F(CaptureResults, WithTheSwitchOnAVideoWithoutAFrameStillOpensTheEditor)
{
    presentRunningCamera();
    auto url = brokenMovie();
    camera->shutterDidFinishProcessVideoAt(camera.get(), url);
    settle();
    auto editor = presentedEditor();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->videoURL, url);
    EXPECT_EQ(camera->previewImage->alpha(), 0) << "no thumbnail yet";
}

TEST_F(CaptureResults, FocusMarkGrowsHoldsAndFadesWithItsShift)
{
    // The device starts without the image file, as the test after this one shows, so it has to be
    // put in place before the focus tap.
    installFocusImage();
    presentRunningCamera();
    UITouchSynthesis::tap(CGPointMake(100, 300));
    ASSERT_TRUE(waitForLine("Did focus at point: (100.0, 300.0)"));
    auto marks = focusMarks();
    ASSERT_EQ(marks.size(), 1u);
    const auto& mark = *marks[0];
    EXPECT_EQ(mark.center(), CGPointMake(100, 300));

    // Grows to 1.25 and full alpha within 0.25 s.
    advance(0.25);
    EXPECT_NEAR(shownAlpha(mark), 1, 1e-6);
    EXPECT_NEAR(shownTransform(mark).a, 1.25, 1e-6);
    // Holds for 0.5 s.
    advance(0.49);
    // 0.25 + 0.49 makes 0.74 s since the mark appeared, just short of the end of the hold at 0.75
    // s, so a fade that began early would show here.
    EXPECT_NEAR(shownAlpha(mark), 1, 1e-6);
    EXPECT_NEAR(shownTransform(mark).a, 1.25, 1e-6);
    // Fades within 0.15 s while shifting by 0.6 points (the scale replaced).
    advance(0.01 + 0.15);
    EXPECT_NEAR(shownAlpha(mark), 0, 1e-6);
    // At 0.90 s, which is 0.25 + 0.5 + 0.15, the transform is a pure translation. A shift added on
    // top of the scale would leave 1.25 in `a` and fail the comparison.
    EXPECT_EQ(shownTransform(mark), CGAffineTransformMakeTranslation(0.6, 0.6));
    settle();
    EXPECT_TRUE(focusMarks().empty()) << "removed at the end";
}

TEST_F(CaptureResults, MissingFocusImageShowsNoMarkAndSaysSo)
{
    presentRunningCamera();
    log.clear();
    camera->shutterDidFocusAtPoint(camera.get(), CGPointMake(50.5, 60));
    // ElementsAre fixes the number and order of the lines. Coordinates are printed with a decimal
    // even when whole, so 60 becomes 60.0.
    EXPECT_THAT(log.lines(), ElementsAre("Did focus at point: (50.5, 60.0)",
                                 "Focus image missing: /var/LIY/Application Support/Tavik.bundle/Assets/focus.png"));
    EXPECT_TRUE(focusMarks().empty());
}

TEST_F(CaptureResults, SwitchAndZoomReportsWriteTwoLinesEach)
{
    presentRunningCamera();
    log.clear();
    tap(*camera->switchButton);
    ASSERT_TRUE(waitForLine("Camera did change to front"));
    settle();
    // A real switch goes through the session, so other lines may come in between and only the
    // presence of these two is required. The zoom reports below are direct calls, so their four
    // lines are matched exactly.
    EXPECT_THAT(log.lines(), testing::IsSupersetOf({ "Camera did change to front", "front" }));

    log.clear();
    camera->shutterDidChangeZoomLevel(camera.get(), 2.5);
    camera->shutterDidChangeZoomLevel(camera.get(), 1);
    EXPECT_THAT(log.lines(), ElementsAre("Zoom level did change. Level: 2.5", "2.5", "Zoom level did change. Level: 1.0", "1.0"));
}

TEST_F(CaptureResults, ConfigurationFailureShowsTheAlertAndTheScreenStays)
{
    // A front camera without any format cannot be added to the session.
    CaptureProfile profile = CaptureProfile::derived(UIDeviceProfile::current());
    // Index 1 is the front camera; the rear one keeps its formats, so only a screen that starts at
    // the front runs into the failure.
    profile.cameras.at(1).formats.clear();
    CaptureProfile::registerProfile("iphone-14", profile);
    // Makes the screen ask for the front camera first. This and the profile must be in place
    // before the screen is presented, because the session is configured from them.
    setPref(TavikSettings::toggleFrontCamera, true);

    // Presents without waiting for a running session, which this configuration is not meant to
    // reach.
    presentCamera();
    ASSERT_TRUE(Dispatch::runUntil([&] { return cast<UIAlertController>(camera->presentedViewController()) != nullptr; }));
    auto alert = cast<UIAlertController>(camera->presentedViewController());
    EXPECT_EQ(alert->title(), "AVCam");
    EXPECT_EQ(alert->message(), "Unable to capture media");
    EXPECT_EQ(alert->preferredStyle(), UIAlertControllerStyle::alert);
    ASSERT_EQ(alert->actions().size(), 1u);
    EXPECT_EQ(alert->actions()[0]->title(), "OK");
    EXPECT_EQ(alert->actions()[0]->style(), UIAlertActionStyle::cancel);

    // The pauses around the choice let the alert finish appearing before it is answered, and
    // finish leaving before the screen is checked.
    advance(0.5);
    ASSERT_TRUE(UIKitChooseAlertAction("OK"));
    advance(0.5);
    EXPECT_FALSE(camera->presentedViewController());
    // The alert was presented by the camera, and the camera by the root, so closing the alert must
    // take down only the upper of the two.
    EXPECT_EQ(root->presentedViewController(), camera);
}
