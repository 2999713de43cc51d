#pragma once
// UILongPressGestureRecognizer: a continuous gesture that begins once numberOfTouchesRequired
// fingers have been held for minimumPressDuration (0.5 s by default, a timer on the main loop,
// so on the manual clock it begins inside Clock::advance), changes as they move, and ends when
// they lift. Moving more than allowableMovement (10 points) before it begins makes it fail;
// lifting before it begins too.
//
// Main thread only.
#include <Dispatch/MainLoop.h>
#include <UIKit/UIGestureRecognizer.h>

class UILongPressGestureRecognizer : public UIGestureRecognizer {
public:
    OBJC_CLASS(UILongPressGestureRecognizer, UIGestureRecognizer)

    UILongPressGestureRecognizer() = default;
    UILongPressGestureRecognizer(const Ref<NSObject>& target, SEL action)
        : UIGestureRecognizer(target, action)
    {
    }
    ~UILongPressGestureRecognizer() override;

    double minimumPressDuration() const { return m_minimumPressDuration; }
    void setMinimumPressDuration(double seconds) { m_minimumPressDuration = seconds > 0 ? seconds : 0; }
    double allowableMovement() const { return m_allowableMovement; }
    void setAllowableMovement(double points) { m_allowableMovement = points > 0 ? points : 0; }
    long numberOfTouchesRequired() const { return m_touchesRequired; }
    void setNumberOfTouchesRequired(long touches) { m_touchesRequired = touches < 1 ? 1 : touches; }

    void touchesBegan(const UITouchSet& touches, const Ref<UIEvent>& event) override;
    void touchesMoved(const UITouchSet& touches, const Ref<UIEvent>& event) override;
    void touchesEnded(const UITouchSet& touches, const Ref<UIEvent>& event) override;
    void touchesCancelled(const UITouchSet& touches, const Ref<UIEvent>& event) override;
    void reset() override;

private:
    void cancelTimer();
    void pressed();

    double m_minimumPressDuration = 0.5;
    double m_allowableMovement = 10;
    long m_touchesRequired = 1;
    CGPoint m_start {}; // window points
    MainLoop::TimerID m_timer = 0;
};
