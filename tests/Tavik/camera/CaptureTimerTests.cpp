// The self-timer: the countdown on the manual clock, the length menu on the timer button, and
// how the switch changes (or does not change) the capture button.
#include "CameraScreenFixture.h"

#include <UIKit/UIAction.h>
#include <UIKit/UIContextMenuPresentation.h>
#include <UIKit/UIKitAutomation.h>
#include <UIKit/UIMenu.h>
#include <UIKit/UITargetedPreview.h>

namespace {

// The countdown follows the manual clock, so its steps are checked at exact times, while the photo
// itself is made on another queue and has to be waited for. A test therefore advances through the
// seconds first and polls for the image afterwards.
struct CaptureTimer : CameraScreenFixture {
    void SetUp() override
    {
        CameraScreenFixture::SetUp();
        storeEditorSwitch(false); // the screen itself saves the photos these tests wait for
    }
    // The button toggles, so this works only while the timer is off; a second call would switch it
    // off again and trip the assertion.
    void switchTimerOn()
    {
        tap(*camera->timerButton);
        ASSERT_TRUE(camera->toggleCaptureTimer);
    }
    // Long-presses the timer button until its menu is up.
    Ref<UIContextMenuPresentation> openMenu()
    {
        // A short tap on the same button toggles the timer, so the press has to last long enough
        // to count as a long one. If no menu came up, the result is null.
        press(*camera->timerButton, 0.7);
        settle();
        return UIContextMenuInteraction::visiblePresentation();
    }
    void choose(const std::string& title)
    {
        ASSERT_TRUE(openMenu());
        ASSERT_TRUE(UIKitChooseMenuAction(title));
        // Gives the menu time to close. A menu still on screen would be in the way of the taps
        // that follow, so its absence is asserted.
        advance(1);
        ASSERT_FALSE(UIContextMenuInteraction::visiblePresentation());
    }
    // (title, symbol) of each entry of a menu.
    static std::vector<std::pair<std::string, std::string>> entries(const UIMenu& menu)
    {
        std::vector<std::pair<std::string, std::string>> found;
        for (const auto& action : menu.visibleActions())
            found.emplace_back(action->title(), action->image() ? action->image()->symbolName() : "");
        return found;
    }
    // Stays true after the first photo. A test that takes a second one has to keep the first image
    // and wait for a different one.
    bool photoTaken() const { return camera->captureImage != nullptr; }
    bool waitForPhoto() const { return Dispatch::runUntil([&] { return photoTaken(); }); }
};

using Entries = std::vector<std::pair<std::string, std::string>>;

} // namespace

TEST_F(CaptureTimer, DefaultCountdownShowsThreeTwoOneAndTakesThePhotoAtThreeSeconds)
{
    presentRunningCamera();
    switchTimerOn();
    // Three idle seconds, as long as a whole countdown. The label still starts at 3 on the tap, so
    // switching the timer on does not start it.
    advance(3);
    const auto& label = *camera->countdownView->countLabel;

    tap(*camera->captureButton);
    EXPECT_EQ(camera->countdownView->alpha(), 1);
    EXPECT_EQ(label.text(), "3");
    EXPECT_FALSE(camera->captureButton->isEnabled());
    // One second after the tap the label reads 2, after two seconds 1, and no photo has been taken
    // at either step.
    for (const char* shown : { "2", "1" }) {
        advance(1);
        EXPECT_EQ(label.text(), shown);
        EXPECT_EQ(camera->countdownView->alpha(), 1);
        EXPECT_FALSE(photoTaken());
    }
    // Now 2.9 s since the tap. The last 0.1 s completes the third second, so the end of the
    // countdown is pinned to within a tenth.
    advance(0.9);
    EXPECT_FALSE(photoTaken()) << "not before three seconds";
    advance(0.1);
    EXPECT_EQ(label.text(), "0");
    EXPECT_EQ(camera->countdownView->alpha(), 0);
    EXPECT_TRUE(camera->captureButton->isEnabled());
    // The repeating tick has to stop at zero, or the label would go on counting and the capture
    // would be triggered again.
    EXPECT_FALSE(camera->cameraTimer->isValid());
    ASSERT_TRUE(waitForPhoto());
    EXPECT_TRUE(waitForLine("Finished saved photo to library!"));
}

TEST_F(CaptureTimer, MenuMarksTheChosenLengthAndAChoiceSticks)
{
    presentRunningCamera();
    auto menu = openMenu();
    ASSERT_TRUE(menu);
    ASSERT_TRUE(menu->menu());
    EXPECT_EQ(menu->menu()->title(), "Timer");
    // The chosen entry swaps its numbered symbol for the checkmark, so the mark is part of the
    // image. The menu's own state stays off for each entry, which the loop below checks, or the
    // choice would be marked twice.
    EXPECT_EQ(entries(*menu->menu()), (Entries { { "3 Seconds", "checkmark" }, { "5 Seconds", "5.circle.fill" },
                                          { "10 Seconds", "10.circle.fill" }, { "15 Seconds", "15.circle.fill" } }));
    for (const auto& action : menu->menu()->visibleActions())
        EXPECT_EQ(action->state(), UIMenuElementState::off);

    // The preview: the timer button on a clear background, at its own centre in the root view.
    auto preview = camera->contextMenuInteractionPreviewForHighlightingMenuWithConfiguration(nullptr, nullptr);
    EXPECT_EQ(preview->view(), camera->timerButton);
    EXPECT_EQ(preview->parameters()->backgroundColor(), std::optional<UIColor>(UIColor::clearColor()));
    EXPECT_EQ(preview->target()->container(), camera->view());
    EXPECT_EQ(preview->target()->center(), camera->timerButton->center());

    ASSERT_TRUE(UIKitChooseMenuAction("10 Seconds"));
    advance(1);
    EXPECT_EQ(camera->cameraTimerDuration, 10);
    EXPECT_FALSE(camera->toggleCaptureTimer) << "choosing a length does not switch the timer on";
    EXPECT_FALSE(camera->flashEnabled);

    // Opened again to show that the mark is worked out from the current length: 10 now has it and
    // 3 has its number back.
    auto again = openMenu();
    ASSERT_TRUE(again);
    EXPECT_EQ(entries(*again->menu()), (Entries { { "3 Seconds", "3.circle.fill" }, { "5 Seconds", "5.circle.fill" },
                                           { "10 Seconds", "checkmark" }, { "15 Seconds", "15.circle.fill" } }));
}

TEST_F(CaptureTimer, ChosenLengthCountsDownAndTimerOffTakesThePhotoAtOnce)
{
    presentRunningCamera();
    choose("5 Seconds");

    // Timer off: the chosen length changes nothing about a tap.
    tap(*camera->captureButton);
    EXPECT_EQ(camera->countdownView->alpha(), 0);
    ASSERT_TRUE(waitForPhoto());
    // Kept so that the second photo can be told from this one, as captureImage is no longer null
    // from here on.
    auto first = camera->captureImage;

    switchTimerOn();
    tap(*camera->captureButton);
    EXPECT_EQ(camera->countdownView->countLabel->text(), "5");
    // Four of the five seconds leave 1 on the label and the first image in place; the fifth sets
    // off the new photo.
    advance(4);
    EXPECT_EQ(camera->countdownView->countLabel->text(), "1");
    EXPECT_EQ(camera->captureImage, first);
    advance(1);
    ASSERT_TRUE(Dispatch::runUntil([&] { return camera->captureImage != first; }));
}

// The switch is consulted when the capture button is tapped, not while counting. One second before
// the switch and two after it make up the full three.
TEST_F(CaptureTimer, SwitchingTheTimerOffDuringACountdownStillEndsWithAPhoto)
{
    presentRunningCamera();
    switchTimerOn();
    tap(*camera->captureButton);
    advance(1);
    tap(*camera->timerButton);
    EXPECT_FALSE(camera->toggleCaptureTimer);
    EXPECT_EQ(camera->countdownView->alpha(), 1) << "no cancel";
    advance(2);
    ASSERT_TRUE(waitForPhoto());
    auto counted = camera->captureImage;

    // The next tap takes a photo at once.
    tap(*camera->captureButton);
    // With the timer now off, the tap goes straight to the capture and the countdown view stays
    // hidden.
    EXPECT_EQ(camera->countdownView->alpha(), 0);
    EXPECT_TRUE(Dispatch::runUntil([&] { return camera->captureImage != counted; }));
}

TEST_F(CaptureTimer, LongPressWithTheTimerOnRecordsAtOnce)
{
    presentRunningCamera();
    switchTimerOn();
    UITouchSynthesis::TouchSession finger;
    auto down = finger.down(centreInWindow(*camera->captureButton));
    advance(0.35);
    // The long press has its own path: the timer applies to taps alone, so no countdown shows at a
    // moment when the press is already recognised.
    EXPECT_EQ(camera->countdownView->alpha(), 0);
    ASSERT_TRUE(Dispatch::runUntil([&] { return camera->isVideoRecording.load(); }));
    EXPECT_TRUE(waitForLine("Did Begin Recording"));
    advance(1);
    finger.up(down);
    EXPECT_TRUE(waitForLine("Did finish Recording"));
    EXPECT_TRUE(waitForLine("Succesfully saved video to library"));
}
