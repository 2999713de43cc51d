#pragma once
// UIControl: a view that turns touches into control events and sends target-action messages.
//
// Events (the device's bits): touchDown 1, touchDownRepeat 2 (a touch-down with tap count > 1,
// sent after touchDown), dragInside 4, dragOutside 8, dragEnter 16, dragExit 32,
// touchUpInside 64, touchUpOutside 128, touchCancel 256, valueChanged 4096,
// primaryActionTriggered 8192; allTouchEvents 0x0FFF, allEvents 0xFFFFFFFF.
//
// Tracking, for the first touch that comes down on the control: beginTrackingWithTouch:withEvent:
// (returning false stops tracking: no continue/end calls follow), continueTrackingWithTouch:
// withEvent: on every move (false stops tracking), endTrackingWithTouch:withEvent: on lift,
// cancelTrackingWithEvent: when the touch is cancelled (a recogniser took it). They are sent
// through the runtime, so a subclass's override (or a hooked method) runs; an override calls the
// base first. While a touch is down, touchInside is whether it lies within the bounds grown by
// 70 points on every side (the device's tolerance); highlighted follows it; tracking is set
// between begin and end.
//
// Actions: the targets registered for an event are sent its action through the runtime, by the
// selector's colon count with no argument, the sender (a Ref<UIControl>), or the sender and the
// event (a Ref<UIEvent>, null when the control sends without one). A null target sends up the
// responder chain from the control to the first responder that answers the selector. Targets
// are not owned (weak).
//
// A disabled control takes no part in touches: it neither tracks nor passes them on.
//
// A control whose tracking overrides report the touch themselves (sendsOwnTouchEvents()
// answers true) gets no touch events from the base: touch-down, drags, touch-up and cancel are
// then only what the overrides send, so each target hears each moment once. touchInside,
// highlighted and tracking are kept the same either way.
//
// Main thread only.
#include <UIKit/UIView.h>

#include <vector>

using UIControlEvents = unsigned long;
inline constexpr UIControlEvents UIControlEventTouchDown = 1 << 0;
inline constexpr UIControlEvents UIControlEventTouchDownRepeat = 1 << 1;
inline constexpr UIControlEvents UIControlEventTouchDragInside = 1 << 2;
inline constexpr UIControlEvents UIControlEventTouchDragOutside = 1 << 3;
inline constexpr UIControlEvents UIControlEventTouchDragEnter = 1 << 4;
inline constexpr UIControlEvents UIControlEventTouchDragExit = 1 << 5;
inline constexpr UIControlEvents UIControlEventTouchUpInside = 1 << 6;
inline constexpr UIControlEvents UIControlEventTouchUpOutside = 1 << 7;
inline constexpr UIControlEvents UIControlEventTouchCancel = 1 << 8;
inline constexpr UIControlEvents UIControlEventValueChanged = 1 << 12;
inline constexpr UIControlEvents UIControlEventPrimaryActionTriggered = 1 << 13;
inline constexpr UIControlEvents UIControlEventAllTouchEvents = 0x00000FFF;
inline constexpr UIControlEvents UIControlEventAllEvents = 0xFFFFFFFF;

using UIControlState = unsigned long;
inline constexpr UIControlState UIControlStateNormal = 0;
inline constexpr UIControlState UIControlStateHighlighted = 1 << 0;
inline constexpr UIControlState UIControlStateDisabled = 1 << 1;
inline constexpr UIControlState UIControlStateSelected = 1 << 2;

class UIControl : public UIView {
public:
    OBJC_CLASS_WITH_METHODS(UIControl, UIView)

    static constexpr double touchTolerance = 70; // points around the bounds that still count as inside

    UIControl();
    explicit UIControl(CGRect frame);

    void addTarget(const Ref<NSObject>& target, SEL action, UIControlEvents events);
    // A null target matches every target, a null action every action; the events given are
    // removed from the matching entries.
    void removeTarget(const NSObject* target, SEL action, UIControlEvents events);
    // The actions registered for `target` (null: the responder-chain entries) and any of `events`.
    std::vector<SEL> actionsForTarget(const NSObject* target, UIControlEvents events) const;
    UIControlEvents allControlEvents() const;

    void sendActionsForControlEvents(UIControlEvents events);
    virtual void sendAction(SEL action, const Ref<NSObject>& target, const Ref<UIEvent>& event);

    // --- Tracking (sent through the runtime by the touch handling below) ---
    virtual bool beginTrackingWithTouch(UITouch* touch, UIEvent* event) { return true; }
    virtual bool continueTrackingWithTouch(UITouch* touch, UIEvent* event) { return true; }
    virtual void endTrackingWithTouch(UITouch* touch, UIEvent* event) { }
    virtual void cancelTrackingWithEvent(UIEvent* event) { }

    bool isTracking() const { return m_tracking; }
    bool isTouchInside() const { return m_touchInside; }

    // --- State ---
    bool isEnabled() const { return m_enabled; }
    virtual void setEnabled(bool enabled);
    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool highlighted);
    UIControlState state() const;

    // UIResponder
    void touchesBegan(const UITouchSet& touches, const Ref<UIEvent>& event) override;
    void touchesMoved(const UITouchSet& touches, const Ref<UIEvent>& event) override;
    void touchesEnded(const UITouchSet& touches, const Ref<UIEvent>& event) override;
    void touchesCancelled(const UITouchSet& touches, const Ref<UIEvent>& event) override;

protected:
    // Hook for subclasses whose look depends on the state (buttons).
    virtual void stateDidChange() { }
    // True for a control whose tracking overrides send the touch events (see above).
    virtual bool sendsOwnTouchEvents() const { return false; }
    // Buttons follow touchUpInside with primaryActionTriggered; other controls do not.
    virtual bool sendsPrimaryActionOnTouchUpInside() const { return false; }
    void sendActionsForControlEvents(UIControlEvents events, const Ref<UIEvent>& event);

private:
    struct TargetAction {
        Weak<NSObject> target;
        bool hasTarget = false; // false: the responder chain
        SEL action = nullptr;
        UIControlEvents events = 0;
    };

    bool isInsideWithTolerance(CGPoint point) const;
    Ref<UITouch> trackedTouchIn(const UITouchSet& touches) const;
    void sendTouchEvents(UIControlEvents events, const Ref<UIEvent>& event);

    std::vector<TargetAction> m_actions;
    Weak<UITouch> m_trackedTouch;
    bool m_touchActive = false; // a touch of ours is down
    bool m_tracking = false;
    bool m_touchInside = false;
    bool m_enabled = true;
    bool m_selected = false;
    bool m_highlighted = false;
};
