// The camera screen as it is first shown: its controls, their looks and places, the capture
// controller's options, and what the capture button does before the session runs.
#include "CameraScreenFixture.h"

#include <algorithm>

using CameraScreenLayout = CameraScreenFixture;

// Checks the state a user meets before touching anything, so no setting is stored beforehand and
// each value read here is a default.
TEST_F(CameraScreenLayout, FirstPresentationWithAnEmptyStore)
{
    presentRunningCamera();
    const auto white = UIColor::whiteColor();

    // Editor switch read as its default (on): green pencil. Timer off: white stopwatch. Flash
    // off: "bolt" in white. No tutorial setting: invisible question mark.
    EXPECT_EQ(camera->toggleEditor, std::optional<bool>(true));
    EXPECT_EQ(symbolOf(*camera->editButton->img), "pencil");
    EXPECT_TRUE(sameColour(camera->editButton->img->tintColor(), UIColor::systemGreenColor()));
    EXPECT_EQ(symbolOf(*camera->timerButton->img), "stopwatch");
    EXPECT_TRUE(sameColour(camera->timerButton->img->tintColor(), white));
    EXPECT_EQ(symbolOf(*camera->flashButton->img), "bolt");
    EXPECT_TRUE(sameColour(camera->flashButton->img->tintColor(), white));
    EXPECT_FALSE(camera->flashEnabled);
    // The button is hidden by its alpha alone: it exists and already carries its symbol.
    EXPECT_EQ(camera->tutorialButton->alpha(), 0);
    EXPECT_EQ(symbolOf(*camera->tutorialButton->img), "questionmark");
    EXPECT_EQ(symbolOf(*camera->switchButton->img), "arrow.triangle.2.circlepath.camera.fill");
    EXPECT_EQ(symbolOf(*camera->closeButton->img), "xmark");
    EXPECT_FALSE(camera->toggleCaptureTimer);
    EXPECT_EQ(camera->cameraTimerDuration, 3);
    // The counter starts at the full duration, ready to count down from 3.
    EXPECT_EQ(camera->timerCounter, 3);

    // The capture controller's options.
    EXPECT_EQ(camera->maximumVideoDuration, 120.0);
    EXPECT_EQ(camera->captureButtonMaximumDuration(), 120.0);
    EXPECT_TRUE(camera->audioEnabled);
    EXPECT_TRUE(camera->shouldPrompToAppSettings);
    // The same answer is expected from the screen and from its orientation object, so the two
    // cannot drift apart unnoticed.
    EXPECT_FALSE(camera->shouldUseDeviceOrientation());
    EXPECT_FALSE(camera->orientation->shouldUseDeviceOrientation);
    EXPECT_FALSE(camera->allowAutoRotate);
    EXPECT_TRUE(camera->prefersStatusBarHidden());
    EXPECT_EQ(camera->overrideUserInterfaceStyle(), UIUserInterfaceStyle::dark);
    EXPECT_EQ(camera->view()->overrideUserInterfaceStyle(), UIUserInterfaceStyle::dark);
    EXPECT_EQ(camera->view()->backgroundColor(), std::optional<UIColor>(UIColor::blackColor()));
}

// Compares literal frames, so a change to any spacing must be carried into the table. In the
// column, x is 390 - 15 - 50 = 325; flash sits 20 above the switch (362 - 20 - 50 = 292) and edit
// 20 below the timer (432 + 50 + 20 = 502). Capture button, question mark and thumbnail share the
// centre line y = 749, for example 721.5 + 27.5. The countdown is centred on the screen at (195,
// 422).
TEST_F(CameraScreenLayout, ControlsSitInTheirPlacesOnTheDefaultScreen)
{
    presentRunningCamera();
    // 390 x 844: the column's centre line is 15 + 25 points inside the trailing edge; the
    // switch ends 10 points above the middle (422), the timer starts 10 below it.
    struct Row {
        const char* name;
        Ref<UIView> view;
        CGRect frame;
    } rows[] = {
        { "capture", camera->captureButton, CGRectMake(160, 714, 70, 70) },
        { "question mark", camera->tutorialButton, CGRectMake(25, 731.5, 35, 35) },
        { "switch", camera->switchButton, CGRectMake(325, 362, 50, 50) },
        { "flash", camera->flashButton, CGRectMake(325, 292, 50, 50) },
        { "timer", camera->timerButton, CGRectMake(325, 432, 50, 50) },
        { "edit", camera->editButton, CGRectMake(325, 502, 50, 50) },
        { "close", camera->closeButton, CGRectMake(325, 50, 50, 50) },
        { "thumbnail", camera->previewImage, CGRectMake(310, 721.5, 55, 55) },
        { "countdown", camera->countdownView, CGRectMake(120, 372, 150, 100) },
    };
    const auto& subviews = camera->view()->subviews();
    // Starting from 0 with a strict comparison means that even the first row cannot be the bottom
    // subview: something has to lie beneath the controls.
    std::size_t previousIndex = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.view->frame(), row.frame);
        // Added in table order, above the preview.
        auto at = std::find(subviews.begin(), subviews.end(), row.view);
        // Stops the test here if the control is not a direct subview, as an index worked out from
        // the end would mean nothing.
        ASSERT_NE(at, subviews.end());
        std::size_t index = std::size_t(at - subviews.begin());
        EXPECT_GT(index, previousIndex);
        previousIndex = index;
    }

    for (const auto& control : { camera->switchButton, camera->flashButton, camera->timerButton, camera->editButton }) {
        // Half of the 50 point side, which makes the control a circle; the question mark below
        // follows the same rule with 17.5 for 35.
        EXPECT_EQ(control->layer()->cornerRadius(), 25);
        EXPECT_TRUE(control->clipsToBounds());
        // Compared with a tolerance because 0.8 has no exact binary form.
        EXPECT_NEAR(control->blur->alpha(), 0.8, 1e-6) << "a blurred background";
        EXPECT_EQ(control->img->frame().size, CGSizeMake(30, 30));
    }
    EXPECT_EQ(camera->tutorialButton->layer()->cornerRadius(), 17.5);
    EXPECT_EQ(camera->tutorialButton->img->frame().size, CGSizeMake(20, 20));
    // The close button shows its icon alone.
    EXPECT_EQ(camera->closeButton->blur->alpha(), 0);
    EXPECT_EQ(camera->closeButton->layer()->cornerRadius(), 0);
    EXPECT_EQ(camera->closeButton->img->frame().size, CGSizeMake(25, 25));

    const auto& thumbnail = *camera->previewImage;
    // Invisible until there is a picture to show, though its look is already set up.
    EXPECT_EQ(thumbnail.alpha(), 0);
    EXPECT_EQ(thumbnail.contentMode(), UIViewContentMode::scaleAspectFill);
    EXPECT_EQ(thumbnail.layer()->cornerRadius(), 12);
    EXPECT_EQ(thumbnail.layer()->cornerCurve(), kCACornerCurveContinuous);
    EXPECT_EQ(thumbnail.layer()->borderWidth(), 1.2);
    // UIKit image views ignore touches by default, so this has to be switched on for the thumbnail
    // to be tapped.
    EXPECT_TRUE(thumbnail.isUserInteractionEnabled());
    EXPECT_TRUE(thumbnail.clipsToBounds());

    const auto& countdown = *camera->countdownView;
    EXPECT_EQ(countdown.alpha(), 0);
    EXPECT_EQ(countdown.layer()->cornerRadius(), 15);
    EXPECT_EQ(countdown.layer()->cornerCurve(), kCACornerCurveContinuous);
    EXPECT_EQ(countdown.countLabel->font()->pointSize(), 50);
    EXPECT_TRUE(sameColour(countdown.countLabel->textColor(), UIColor::systemOrangeColor()));
}

TEST_F(CameraScreenLayout, TutorialSettingShowsTheQuestionMark)
{
    // Stored before the screen is created. Without this setting the same button has alpha 0, as
    // the first test checks.
    setPref(TavikSettings::toggleTutorial, true);
    presentRunningCamera();
    EXPECT_EQ(camera->tutorialButton->alpha(), 1);
}

// Covers both ends of the session's life: a screen that was loaded but never presented, then a
// presented one whose session is stopped under it.
TEST_F(CameraScreenLayout, CaptureButtonIgnoresTapsUntilTheSessionRunsAndAfterItStops)
{
    auto unshown = make<TavikCameraViewController>();
    // Builds the view without putting it in a window, so the screen never appears.
    unshown->loadViewIfNeeded();
    EXPECT_FALSE(unshown->captureButton->buttonEnabled);
    // The delegate is a weak reference and the screen is still alive, so expired here means that
    // it was never connected.
    EXPECT_TRUE(unshown->captureButton->delegate.expired()) << "connected only once the screen has appeared";
    settle();

    presentRunningCamera();
    EXPECT_TRUE(log.contains("Session did start running"));
    EXPECT_FALSE(camera->captureButton->delegate.expired());

    // Stops the session on the screen's own queue, not on the test's thread. The lambda holds its
    // own reference, which keeps the session alive until the block has run.
    camera->sessionQueue->async([session = camera->session] { session->stopRunning(); });
    // The stop is asynchronous, so the button may only be checked once this line has been printed.
    ASSERT_TRUE(waitForLine("Session did stop running"));
    EXPECT_FALSE(camera->captureButton->buttonEnabled);
    tap(*camera->captureButton);
    // Gives a wrongly started capture time to show itself, so the checks below prove that nothing
    // happened rather than that it was late.
    advance(1);
    EXPECT_FALSE(camera->captureImage);
    EXPECT_EQ(camera->previewImage->alpha(), 0);
    EXPECT_FALSE(log.contains("Finished saved photo to library!"));
}

TEST_F(CameraScreenLayout, CloseButtonDismissesAtOnce)
{
    presentRunningCamera();
    closeCamera();
    // The fixture still holds the dismissed screen, so its view and session can be inspected after
    // closing.
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_EQ(camera->view()->window(), nullptr);
    // Only the dismissal is immediate; the session may stop a little later, hence the wait.
    ASSERT_TRUE(Dispatch::runUntil([&] { return !camera->session->isRunning(); }));
}
