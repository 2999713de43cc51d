// The camera screen's self-timer: the switch on the timer button, the "Timer" length menu on
// its long press, and the countdown that ends with a photo.
#include <Tavik/camera/TavikCameraViewController.h>

#include <Tavik/indicator/StatusToast.h>

#include <UIKit/UIAction.h>
#include <UIKit/UIContextMenuConfiguration.h>
#include <UIKit/UIMenu.h>
#include <UIKit/UITargetedPreview.h>

#include <array>
#include <string>

namespace {

// One row of the "Timer" menu.
struct TimerLength {
    const char* title;
    const char* symbol; // shown when this length is not the chosen one
    int seconds;
};

// The menu lists the rows in this order. Every length must be above zero, because the countdown
// ends on reaching exactly 0.
constexpr std::array<TimerLength, 4> timerLengths { {
    { "3 Seconds", "3.circle.fill", 3 },
    { "5 Seconds", "5.circle.fill", 5 },
    { "10 Seconds", "10.circle.fill", 10 },
    { "15 Seconds", "15.circle.fill", 15 },
} };

} // namespace

void TavikCameraViewController::timerTapped()
{
    toggleCaptureTimer = !toggleCaptureTimer;
    bool on = toggleCaptureTimer;
    // The capture button keeps its own copy of the switch, so both have to change together.
    captureButton->toggleCameraTimer = on;
    timerButton->img->setTintColor(on ? UIColor::systemOrangeColor() : UIColor::whiteColor());
    if (alertsEnabled())
        showIndicator("Timer", on ? "Enabled" : "Disabled", "clock.fill", on ? UIColor::systemOrangeColor() : UIColor::systemRedColor());
}

Ref<UIMenu> TavikCameraViewController::timerMenu()
{
    Weak<TavikCameraViewController> weakSelf = ref(this);
    std::vector<Ref<UIMenuElement>> actions;
    for (const TimerLength& length : timerLengths) {
        // With cameraTimerDuration at 5, the "5 Seconds" row gets the checkmark and the other
        // three show their numbered symbols.
        const char* symbol = length.seconds == cameraTimerDuration ? "checkmark" : length.symbol;
        int seconds = length.seconds;
        // Choosing a length only stores it. A countdown already running has its own copy in
        // timerCounter and is not changed; the next one uses the new length.
        actions.push_back(UIAction::actionWithTitle(length.title, UIImage::systemImageNamed(symbol), std::nullopt,
            [weakSelf, seconds](const Ref<UIAction>&) {
                if (auto self = weakSelf.lock())
                    self->cameraTimerDuration = seconds;
            }));
    }
    return UIMenu::menuWithTitle("Timer", nullptr, std::nullopt, 0, std::move(actions));
}

Ref<UIContextMenuConfiguration> TavikCameraViewController::contextMenuInteractionConfigurationForMenuAtLocation(
    UIContextMenuInteraction*, CGPoint)
{
    // The provider builds the menu when the menu opens, so it marks the length chosen by then.
    Weak<TavikCameraViewController> weakSelf = ref(this);
    return UIContextMenuConfiguration::configurationWithIdentifier(nullptr, nullptr,
        [weakSelf](const std::vector<Ref<UIMenuElement>>&) -> Ref<UIMenu> {
            // If the controller has gone by the time the menu opens, no menu is returned.
            auto self = weakSelf.lock();
            return self ? self->timerMenu() : nullptr;
        });
}

Ref<UITargetedPreview> TavikCameraViewController::contextMenuInteractionPreviewForHighlightingMenuWithConfiguration(
    UIContextMenuInteraction*, UIContextMenuConfiguration*)
{
    auto parameters = make<UIPreviewParameters>();
    // Without a clear background the lifted preview would show a plate behind the round button.
    parameters->setBackgroundColor(UIColor::clearColor());
    auto target = make<UIPreviewTarget>(view(), timerButton->center());
    return make<UITargetedPreview>(timerButton, parameters, target);
}

// Shows the full length at once and then counts in updatingCameraTimerStatus. With 3 seconds the
// label reads 3, then 2 and 1 after one and two seconds, and the photo is requested at the third
// tick.
void TavikCameraViewController::startCountdown()
{
    timerCounter = cameraTimerDuration;
    // Only one timer may run, since two would both lower timerCounter and could step past zero.
    cameraTimer->invalidate();
    // Stays disabled until the countdown ends, so a second tap cannot restart it.
    captureButton->setEnabled(false);
    countdownView->setAlpha(1);
    countdownView->countLabel->setText(std::to_string(timerCounter));
    // Repeats until invalidated. The method is found by this name, so it must be registered in
    // objcRegisterMethods.
    cameraTimer = NSTimer::scheduledTimerWithTimeInterval(countdownInterval, this, "updatingCameraTimerStatus", nullptr, true);
}

void TavikCameraViewController::updatingCameraTimerStatus()
{
    timerCounter -= 1;
    countdownView->countLabel->setText(std::to_string(timerCounter));
    if (timerCounter != 0)
        return;
    countdownView->countLabel->setText(std::to_string(timerCounter));
    // Stops the repeats before the photo is requested and ends the timer's hold on the controller.
    cameraTimer->invalidate();
    countdownView->setAlpha(0);
    // Takes the same route as an untimed tap, through the button's weak delegate. If there is no
    // delegate the photo is skipped, but the button is still enabled again.
    if (auto receiver = captureButton->delegate.lock())
        receiver->captureButtonTapped();
    captureButton->setEnabled(true);
}
