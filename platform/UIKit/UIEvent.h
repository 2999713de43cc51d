#pragma once
// UIEvent: one moment of touch input: every touch on the screen, each with its phase (those
// that did not move are stationary). The touch synthesiser and the window's input make them;
// UIWindow::sendEvent delivers them.
//
// Main thread only.
#include <ObjC/NSObject.h>
#include <UIKit/UIResponder.h>

class UIView;
class UIWindow;
class UIGestureRecognizer;

enum class UIEventType : long { touches = 0, motion = 1, remoteControl = 2, presses = 3 };

class UIEvent : public NSObject {
public:
    OBJC_CLASS(UIEvent, NSObject)

    UIEvent() = default;
    UIEvent(UITouchSet touches, double timestamp)
        : m_touches(std::move(touches))
        , m_timestamp(timestamp)
    {
    }

    UIEventType type() const { return UIEventType::touches; }
    double timestamp() const { return m_timestamp; }
    const UITouchSet& allTouches() const { return m_touches; }
    // The touches that stick to `view` (hit at touch-down), and those over `window`.
    UITouchSet touchesForView(const UIView* view) const;
    UITouchSet touchesForWindow(const UIWindow* window) const;
    UITouchSet touchesForGestureRecognizer(const UIGestureRecognizer* recognizer) const;

private:
    UITouchSet m_touches;
    double m_timestamp = 0;
};
