#pragma once
// ShutterButton: a button that turns touches into capture commands for its delegate.
//
//  - A tap asks for a photo (captureButtonTapped) or, in timer mode (toggleCameraTimer), for
//    the self-timer (captureButtonTappedWithTimer).
//  - A press held for 0.3 s begins a long press (captureButtonLongPressBegan); the button then
//    asks the delegate for captureButtonMaximumDuration and, for a value above 0 seconds,
//    schedules a one-shot timer that sends captureButtonMaximumDurationReached. Lifting the
//    finger sends captureButtonLongPressEnded (also after the timer has fired). A cancelled
//    or failed press sends nothing.
//  - buttonEnabled false drops taps and long presses entirely (including the end of a press
//    that began while it was true); it is independent of UIControl's own enabled state.
//
// The two recognisers (tap with action "Tap", long press with action "LongPress:", tap added
// first) are installed by the constructor; no dependency is set between them. The timer's
// action is "timerFinished". All three are sent through the runtime.
//
// The delegate is held weakly: without one every command is dropped. A scheduled timer holds
// the button until it fires or is invalidated. Main thread only.
#include <Tavik/capture/ShutterButtonDelegate.h>

#include <Foundation/NSTimer.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIGestureRecognizer.h>

class ShutterButton : public UIButton {
public:
    OBJC_CLASS_WITH_METHODS(ShutterButton, UIButton)

    static constexpr double minimumLongPressDuration = 0.3; // seconds

    ShutterButton();
    explicit ShutterButton(CGRect frame); // initWithFrame:
    ~ShutterButton() override;

    bool toggleCameraTimer = false;
    Weak<ShutterButtonDelegate> delegate;
    bool buttonEnabled = true;

    // The recogniser and timer actions ("Tap", "LongPress:", "timerFinished").
    void Tap();
    void LongPress(Ref<UIGestureRecognizer> recognizer);
    void timerFinished();

    // The maximum-duration timer of the current long press, if one is armed.
    const Ref<NSTimer>& currentTimer() const { return timer; }

protected:
    void createGestureRecognizers();

private:
    void startTimer(double interval);
    void invalidateTimer();

    Ref<NSTimer> timer;
    // The recognisers' target: they hold their target weakly and need an owned object while
    // the button is still being built, so this forwarder (owned by the button) sends their
    // actions on to the button through the runtime.
    Ref<NSObject> m_actions;
};
