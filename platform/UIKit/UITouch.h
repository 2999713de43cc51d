#pragma once
// UITouch: one finger on the screen, from touch-down to lift. The same object lives through the
// whole sequence; its phase, location and timestamp change with each event.
//
//  - Locations are kept in window points; locationInView: converts into a view's bounds space
//    (null view: the window's space). previousLocationInView: is where the touch was at the
//    event before.
//  - view is the view the window's hit test found at touch-down; the touch sticks to it even
//    when the finger leaves it. Both view and window are seen weakly (null once gone).
//  - tapCount: 1 for a first touch, one more for each touch-down soon after the last lift
//    close by (see UIEventDispatch: within 0.35 s and 10 points).
//  - timestamp: seconds on the process clock.
//
// Main thread only.
#include <CoreGraphics/CGGeometry.h>
#include <ObjC/NSObject.h>

#include <vector>

class UIView;
class UIWindow;
class UIGestureRecognizer;

enum class UITouchPhase : long {
    began = 0,
    moved = 1,
    stationary = 2,
    ended = 3,
    cancelled = 4,
};

class UITouch : public NSObject {
public:
    OBJC_CLASS(UITouch, NSObject)

    UITouch() = default;

    CGPoint locationInView(const UIView* view) const;
    CGPoint previousLocationInView(const UIView* view) const;
    CGPoint locationInView(const Ref<UIView>& view) const { return locationInView(view.get()); }
    CGPoint previousLocationInView(const Ref<UIView>& view) const { return previousLocationInView(view.get()); }

    Ref<UIView> view() const { return m_view.lock(); }
    Ref<UIWindow> window() const { return m_window.lock(); }
    UITouchPhase phase() const { return m_phase; }
    long tapCount() const { return m_tapCount; }
    double timestamp() const { return m_timestamp; }
    // The recognisers this touch is delivered to (those alive).
    std::vector<Ref<UIGestureRecognizer>> gestureRecognizers() const;

    // --- Set by whoever makes the touches (the touch synthesiser, the window's input) ---
    void setWindow(const Ref<UIWindow>& window) { m_window = window; }
    void setPhase(UITouchPhase phase) { m_phase = phase; }
    void setTimestamp(double timestamp) { m_timestamp = timestamp; }
    // Moves the touch: the old location becomes the previous one.
    void moveTo(CGPoint windowPoint);
    // Places a new touch: location and previous location both.
    void setInitialLocation(CGPoint windowPoint) { m_location = m_previous = windowPoint; }
    CGPoint windowLocation() const { return m_location; }
    CGPoint previousWindowLocation() const { return m_previous; }

    // --- Set by the event dispatcher ---
    void setView(const Ref<UIView>& view) { m_view = view; }
    void setTapCount(long count) { m_tapCount = count; }
    void setGestureRecognizers(const std::vector<Ref<UIGestureRecognizer>>& recognizers);
    void removeGestureRecognizer(const UIGestureRecognizer* recognizer);
    // Whether the view has been told about this touch (began), and whether a recogniser took it
    // from the view (touchesCancelled sent or due; nothing more goes to the view).
    bool deliveredToView = false;
    bool cancelledForView = false;

private:
    Weak<UIView> m_view;
    Weak<UIWindow> m_window;
    UITouchPhase m_phase = UITouchPhase::began;
    long m_tapCount = 1;
    double m_timestamp = 0;
    CGPoint m_location {};
    CGPoint m_previous {};
    std::vector<Weak<UIGestureRecognizer>> m_recognizers;
};
