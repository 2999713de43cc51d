// The flash, editor and self-timer toggles, their toasts, the stored editor switch and the
// question-mark button's help sheet.
#include "CameraScreenFixture.h"

#include <Tavik/camera/TavikHelpSheetViewController.h>

#include <UIKit/UILabel.h>

using CameraToggles = CameraScreenFixture;
using Toast = std::pair<std::string, std::string>;

// Taps twice and checks flag, icon, tint and toast together each time. The toast list holds every
// toast still in the window, so matching a single entry after the second tap also proves that the
// first has left.
TEST_F(CameraToggles, FlashSwitchesIconTintAndToast)
{
    presentRunningCamera();
    tap(*camera->flashButton);
    EXPECT_TRUE(camera->flashEnabled);
    EXPECT_EQ(symbolOf(*camera->flashButton->img), "bolt.fill");
    EXPECT_TRUE(sameColour(camera->flashButton->img->tintColor(), UIColor::systemYellowColor()));
    EXPECT_EQ(toasts(), (std::vector<Toast> { { "Flash", "Enabled" } }));

    advance(3); // the toast has gone
    tap(*camera->flashButton);
    EXPECT_FALSE(camera->flashEnabled);
    EXPECT_EQ(symbolOf(*camera->flashButton->img), "bolt");
    EXPECT_TRUE(sameColour(camera->flashButton->img->tintColor(), UIColor::whiteColor()));
    EXPECT_EQ(toasts(), (std::vector<Toast> { { "Flash", "Disabled" } }));
}

TEST_F(CameraToggles, TimerSwitchesTheCaptureButtonsModeAndTint)
{
    presentRunningCamera();
    tap(*camera->timerButton);
    EXPECT_TRUE(camera->toggleCaptureTimer);
    // The capture button keeps a flag of its own, which must follow the screen's in both
    // directions.
    EXPECT_TRUE(camera->captureButton->toggleCameraTimer);
    EXPECT_TRUE(sameColour(camera->timerButton->img->tintColor(), UIColor::systemOrangeColor()));
    EXPECT_EQ(toasts(), (std::vector<Toast> { { "Timer", "Enabled" } }));

    // Lets the first toast go, or the list after the next tap would hold two.
    advance(3);
    tap(*camera->timerButton);
    EXPECT_FALSE(camera->toggleCaptureTimer);
    EXPECT_FALSE(camera->captureButton->toggleCameraTimer);
    EXPECT_TRUE(sameColour(camera->timerButton->img->tintColor(), UIColor::whiteColor()));
    EXPECT_EQ(toasts(), (std::vector<Toast> { { "Timer", "Disabled" } }));
}

// Uses two screens in turn with one store between them: the first switches the editor off, the
// second must start that way and can switch it on again.
TEST_F(CameraToggles, EditorSwitchIsStoredAndRestoredByTheNextScreen)
{
    presentRunningCamera();
    // An empty optional tells a missing value from a stored false, which a plain bool could not.
    EXPECT_EQ(storedEditorSwitch(), std::nullopt) << "nothing stored until the first toggle";
    tap(*camera->editButton);
    EXPECT_EQ(camera->toggleEditor, std::optional<bool>(false));
    EXPECT_EQ(storedEditorSwitch(), std::optional<bool>(false));
    EXPECT_TRUE(sameColour(camera->editButton->img->tintColor(), UIColor::whiteColor()));
    EXPECT_EQ(toasts(), (std::vector<Toast> { { "Editor", "Disabled" } }));
    closeCamera();

    // This creates a new controller, so the false below can only have come from the store, the
    // default being on.
    presentRunningCamera();
    EXPECT_EQ(camera->toggleEditor, std::optional<bool>(false));
    EXPECT_TRUE(sameColour(camera->editButton->img->tintColor(), UIColor::whiteColor()));
    tap(*camera->editButton);
    EXPECT_EQ(storedEditorSwitch(), std::optional<bool>(true));
    EXPECT_TRUE(sameColour(camera->editButton->img->tintColor(), UIColor::systemGreenColor()));
}

TEST_F(CameraToggles, WithoutAlertsTheTogglesChangeButShowNoToast)
{
    setPref(TavikSettings::toggleAlert, false);
    presentRunningCamera();
    struct Row {
        const char* name;
        TKBlurControl& control;
        // A function per row, because the three switches are held differently: one is loaded, one
        // is optional and counts as on when empty, one is a plain flag.
        std::function<bool()> switchedOn;
    } rows[] = {
        { "flash", *camera->flashButton, [&] { return camera->flashEnabled.load(); } },
        { "editor", *camera->editButton, [&] { return camera->toggleEditor.value_or(true); } },
        { "timer", *camera->timerButton, [&] { return camera->toggleCaptureTimer; } },
    };
    for (auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Remembered rather than assumed, since the editor starts on while flash and timer start
        // off.
        bool before = row.switchedOn();
        tap(row.control);
        EXPECT_NE(row.switchedOn(), before);
        // The other tests find their toast at this same moment, straight after the tap, so an
        // empty list is not just a matter of looking too early.
        EXPECT_TRUE(toasts().empty());
    }
    EXPECT_EQ(symbolOf(*camera->flashButton->img), "bolt.fill");
}

TEST_F(CameraToggles, QuestionMarkOpensTheHelpSheetAndLeavesTheFlashAlone)
{
    // The button has alpha 0 without this setting, and UIKit sends no touches to a view that
    // transparent.
    setPref(TavikSettings::toggleTutorial, true);
    presentRunningCamera();
    tap(*camera->tutorialButton);
    advance(1);
    EXPECT_FALSE(camera->flashEnabled);
    auto sheet = cast<TavikHelpSheetViewController>(camera->presentedViewController());
    // The rest of the test reads through the sheet, so it must stop here if something else, or
    // nothing, was presented.
    ASSERT_TRUE(sheet);

    // Every step's text is on the sheet, in order, each below the one before.
    std::vector<Ref<UILabel>> labels;
    // Picks out the step texts by their unlimited line count; a label left at UIKit's default of
    // one line is passed over.
    for (const auto& view : sheet->view()->subviews())
        if (auto label = cast<UILabel>(view); label && label->numberOfLines() == 0)
            labels.push_back(label);
    const auto& steps = TavikHelpSheetViewController::steps();
    // Equal sizes keep the shared index below within both lists.
    ASSERT_EQ(labels.size(), steps.size());
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(labels[i]->text(), steps[i].text);
        EXPECT_GT(labels[i]->frame().size.height, 0);
        if (i > 0) {
            // Touching is allowed, overlapping is not: each top must be at or below the previous
            // bottom.
            EXPECT_GE(labels[i]->frame().origin.y, CGRectGetMaxY(labels[i - 1]->frame()));
        }
    }
    EXPECT_EQ(std::string(steps[0].symbol), "timer");
    EXPECT_EQ(std::string(steps[6].symbol), "6.square.fill");

    // Calls the close handler directly instead of tapping, then allows a second for the sheet to
    // go.
    sheet->closeTapped();
    advance(1);
    EXPECT_FALSE(camera->presentedViewController());
}
