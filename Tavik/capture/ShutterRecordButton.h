#pragma once
// ShutterRecordButton: the round capture button of the camera screen, a ShutterButton that
// draws a ring and, while recording, a coloured disc growing from its centre.
//
//  - The ring (circleBorder) is a layer at index 0 of the button's layer: clear background,
//    border 6 points wide in the ring colour (TavikMananger, read when the ring is drawn),
//    the button's bounds, centred, corner radius half the button's width. It dims to opacity
//    0.5 while the button is highlighted and is at 1.0 otherwise.
//  - beginRecordingAnimation: a new 1 × 1 disc (innerCircle) in the recording colour (read at
//    that moment), corner radius 0.5, clipping, centred; over 0.2 s, ease-out, the disc scales
//    to 62.4, the ring to 1.352 and the ring's border to 6 / 1.352 points, so it keeps its
//    drawn width.
//  - endRecordingAnimation: over 0.3 s, ease-out, everything back to scale 1.0 and border 6;
//    when that completes (finished or not) the disc it shrank is removed. A grow started
//    while a shrink is still running keeps its new disc: the shrink removes only its own.
//
// The ring's scale and border width are layer properties that a view animation block does not
// animate, so they get explicit layer animations with the same duration and curve; the model
// values are set at once, as always.
//
// Main thread only.
#include <Tavik/capture/ShutterButton.h>

#include <QuartzCore/CALayer.h>

class ShutterRecordButton : public ShutterButton {
public:
    OBJC_CLASS(ShutterRecordButton, ShutterButton)

    static constexpr double ringBorderWidth = 6.0;
    static constexpr double highlightedRingOpacity = 0.5;
    static constexpr double growDuration = 0.2;
    static constexpr double shrinkDuration = 0.3;
    static constexpr double discScale = 62.4;
    static constexpr double ringScale = 1.352;
    static constexpr double recordingRingBorderWidth = 6.0 / 1.352; // 4.437869822485207

    ShutterRecordButton();
    explicit ShutterRecordButton(CGRect frame);

    Ref<CALayer> circleBorder;
    Ref<UIView> innerCircle;

    void setHighlighted(bool highlighted) override;

    void beginRecordingAnimation();
    void endRecordingAnimation();

private:
    void drawRing();
    void animateRing(double duration, double scale, double borderWidth);
};
