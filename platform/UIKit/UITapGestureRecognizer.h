#pragma once
// UITapGestureRecognizer: a discrete gesture, recognised when numberOfTapsRequired taps of
// numberOfTouchesRequired fingers are done.
//
//  - A tap fails once a finger moves more than 10 points from where the tap began, or more
//    fingers than required come down.
//  - Between taps the next touch-down must come within 0.35 s of the lift (on the process
//    clock) and within 45 points of the first tap; otherwise the recogniser fails, so two taps
//    too far apart are two single taps for a single-tap recogniser and nothing for a double.
//  - Over a control (a button inside the recogniser's view), a one-finger single tap yields to
//    the control's own action, as on the device.
//
// Main thread only.
#include <Dispatch/MainLoop.h>
#include <UIKit/UIGestureRecognizer.h>

class UITapGestureRecognizer : public UIGestureRecognizer {
public:
    OBJC_CLASS(UITapGestureRecognizer, UIGestureRecognizer)

    static constexpr double maximumTapInterval = 0.35; // seconds between a lift and the next tap
    static constexpr double allowableMovement = 10;    // points a finger may move during a tap
    static constexpr double maximumTapDistance = 45;   // points between the taps of one gesture

    UITapGestureRecognizer() = default;
    UITapGestureRecognizer(const Ref<NSObject>& target, SEL action)
        : UIGestureRecognizer(target, action)
    {
    }
    ~UITapGestureRecognizer() override;

    long numberOfTapsRequired() const { return m_tapsRequired; }
    void setNumberOfTapsRequired(long taps) { m_tapsRequired = taps < 1 ? 1 : taps; }
    long numberOfTouchesRequired() const { return m_touchesRequired; }
    void setNumberOfTouchesRequired(long touches) { m_touchesRequired = touches < 1 ? 1 : touches; }

    void touchesBegan(const UITouchSet& touches, const Ref<UIEvent>& event) override;
    void touchesMoved(const UITouchSet& touches, const Ref<UIEvent>& event) override;
    void touchesEnded(const UITouchSet& touches, const Ref<UIEvent>& event) override;
    void reset() override;

private:
    void fail();
    void cancelTimer();
    bool yieldsToControl() const;

    long m_tapsRequired = 1;
    long m_touchesRequired = 1;
    long m_tapsDone = 0;
    long m_touchesThisTap = 0;
    CGPoint m_tapStart {};   // window points
    CGPoint m_firstTap {};   // window points
    MainLoop::TimerID m_timer = 0;
};
