#pragma once
// UIPinchGestureRecognizer: a continuous two-finger gesture. It begins once the distance between
// the first two fingers has changed by 8 points; scale is that distance over the distance when
// they came down (1 at the start; setScale: rebases it so the current spread reads as the given
// scale), velocity its rate in scale per second. Ends when fewer than two fingers remain.
//
// UIRotationGestureRecognizer: the same two fingers turning. It begins once the line between
// them has turned 0.035 rad (2°); rotation is the angle turned since they came down, in
// radians, clockwise positive on screen (setRotation: rebases it), velocity in radians per
// second.
//
// Main thread only.
#include <UIKit/UIGestureRecognizer.h>

class UIPinchGestureRecognizer : public UIGestureRecognizer {
public:
    OBJC_CLASS(UIPinchGestureRecognizer, UIGestureRecognizer)

    static constexpr double hysteresis = 8; // points of spread before the pinch begins

    UIPinchGestureRecognizer() = default;
    UIPinchGestureRecognizer(const Ref<NSObject>& target, SEL action)
        : UIGestureRecognizer(target, action)
    {
    }

    double scale() const { return m_scale; }
    void setScale(double scale);
    double velocity() const { return m_velocity; }

    void touchesBegan(const UITouchSet& touches, const Ref<UIEvent>& event) override;
    void touchesMoved(const UITouchSet& touches, const Ref<UIEvent>& event) override;
    void touchesEnded(const UITouchSet& touches, const Ref<UIEvent>& event) override;
    void reset() override;

private:
    double spread() const;

    double m_scale = 1;
    double m_velocity = 0;
    double m_startSpread = 0;   // spread when the fingers came down
    double m_baseSpread = 0;    // spread at which m_baseScale holds
    double m_baseScale = 1;
    double m_lastTime = 0;
};

class UIRotationGestureRecognizer : public UIGestureRecognizer {
public:
    OBJC_CLASS(UIRotationGestureRecognizer, UIGestureRecognizer)

    static constexpr double hysteresis = 0.035; // radians before the rotation begins

    UIRotationGestureRecognizer() = default;
    UIRotationGestureRecognizer(const Ref<NSObject>& target, SEL action)
        : UIGestureRecognizer(target, action)
    {
    }

    double rotation() const { return m_rotation; }
    void setRotation(double radians) { m_rotation = radians; }
    double velocity() const { return m_velocity; }

    void touchesBegan(const UITouchSet& touches, const Ref<UIEvent>& event) override;
    void touchesMoved(const UITouchSet& touches, const Ref<UIEvent>& event) override;
    void touchesEnded(const UITouchSet& touches, const Ref<UIEvent>& event) override;
    void reset() override;

private:
    double angle() const;

    double m_rotation = 0;
    double m_turned = 0; // since the fingers came down, for the hysteresis
    double m_velocity = 0;
    double m_lastAngle = 0;
    double m_lastTime = 0;
    bool m_tracking = false;
};
