#pragma once
// What a ShutterButton asks of its owner (the camera screen). Every operation must be
// answered: there are no defaults. Main thread.
class ShutterButtonDelegate {
public:
    virtual ~ShutterButtonDelegate() = default;

    // A tap while the button is enabled and not in timer mode: take a photo.
    virtual void captureButtonTapped() = 0;
    // A tap in timer mode: start the self-timer.
    virtual void captureButtonTappedWithTimer() = 0;
    // The press has been held for the minimum long-press duration: start recording.
    virtual void captureButtonLongPressBegan() = 0;
    // The finger was lifted after a long press: stop recording.
    virtual void captureButtonLongPressEnded() = 0;
    // The button's maximum-duration timer fired: stop recording.
    virtual void captureButtonMaximumDurationReached() = 0;
    // Asked right after captureButtonLongPressBegan; seconds, a value above 0 arms the
    // maximum-duration timer.
    virtual double captureButtonMaximumDuration() = 0;
};
