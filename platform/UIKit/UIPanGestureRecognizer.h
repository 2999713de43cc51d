#pragma once
// UIPanGestureRecognizer: a continuous gesture that begins once the fingers' centroid has moved
// 10 points with between minimumNumberOfTouches (1) and maximumNumberOfTouches (unlimited)
// fingers down, changes as they move and ends when fewer than the minimum remain.
//
// translationInView: is the centroid's movement since the touch went down (or since
// setTranslation:inView: set it), in the view's space (null: the window's), so a drag from A to
// B reads B − A. A finger added or lifted mid-pan shifts the reference so the translation does
// not jump. velocityInView: is points per second over the latest movement, kept while the
// fingers rest (a lift a moment after the last move still flicks) until they have been still
// for 0.1 s.
//
// Main thread only.
#include <UIKit/UIGestureRecognizer.h>

#include <climits>

class UIPanGestureRecognizer : public UIGestureRecognizer {
public:
    OBJC_CLASS(UIPanGestureRecognizer, UIGestureRecognizer)

    static constexpr double hysteresis = 10; // points before the pan begins

    UIPanGestureRecognizer() = default;
    UIPanGestureRecognizer(const Ref<NSObject>& target, SEL action)
        : UIGestureRecognizer(target, action)
    {
    }

    long minimumNumberOfTouches() const { return m_minimumTouches; }
    void setMinimumNumberOfTouches(long touches) { m_minimumTouches = touches < 1 ? 1 : touches; }
    long maximumNumberOfTouches() const { return m_maximumTouches; }
    void setMaximumNumberOfTouches(long touches) { m_maximumTouches = touches < 1 ? 1 : touches; }

    CGPoint translationInView(const UIView* view) const;
    CGPoint translationInView(const Ref<UIView>& view) const { return translationInView(view.get()); }
    void setTranslation(CGPoint translation, const UIView* view);
    void setTranslation(CGPoint translation, const Ref<UIView>& view) { setTranslation(translation, view.get()); }
    CGPoint velocityInView(const UIView* view) const;
    CGPoint velocityInView(const Ref<UIView>& view) const { return velocityInView(view.get()); }

    void touchesBegan(const UITouchSet& touches, const Ref<UIEvent>& event) override;
    void touchesMoved(const UITouchSet& touches, const Ref<UIEvent>& event) override;
    void touchesEnded(const UITouchSet& touches, const Ref<UIEvent>& event) override;
    void reset() override;

private:
    CGPoint currentCentroid() const;
    void sample(CGPoint centroid);

    long m_minimumTouches = 1;
    long m_maximumTouches = LONG_MAX;
    CGPoint m_origin {};     // window points: where translation is zero
    CGPoint m_lastCentroid {};
    CGPoint m_velocity {};   // window points per second
    // Where and when the centroid last moved on the clock: the start of the next velocity.
    CGPoint m_movedFrom {};
    double m_movedAt = 0;
    bool m_hasOrigin = false;
};
