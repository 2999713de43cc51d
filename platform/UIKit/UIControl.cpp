/*
 * Turns the life of one touch into control events and delivers them to registered targets. The
 * touch handlers first update the touch flags, then call the tracking methods, then pass a set of
 * event bits through sendTouchEvents to sendActionsForControlEvents, which picks the matching
 * entries and hands each to sendAction. Began must accept a touch before moved, ended or cancelled
 * do anything, since those three look it up through trackedTouchIn. State setters call
 * stateDidChange only when a value really changes.
 */
#include <UIKit/UIControl.h>

#include <UIKit/UIEvent.h>
#include <UIKit/UITouch.h>

#include <algorithm>

namespace {

// The count decides how many arguments sendAction passes: "tapped" gives 0, "tapped:" gives 1,
// "tapped:event:" gives 2.
long colonCount(SEL action)
{
    std::string name = NSStringFromSelector(action);
    return static_cast<long>(std::count(name.begin(), name.end(), ':'));
}

} // namespace

// The touch handlers send these four selectors by name, so the strings here and there must stay
// identical.
void UIControl::objcRegisterMethods(Class cls)
{
    objc::addMember<&UIControl::beginTrackingWithTouch>(cls, "beginTrackingWithTouch:withEvent:");
    objc::addMember<&UIControl::continueTrackingWithTouch>(cls, "continueTrackingWithTouch:withEvent:");
    objc::addMember<&UIControl::endTrackingWithTouch>(cls, "endTrackingWithTouch:withEvent:");
    objc::addMember<&UIControl::cancelTrackingWithEvent>(cls, "cancelTrackingWithEvent:");
}

UIControl::UIControl()
    : UIControl(CGRectZero)
{
}

UIControl::UIControl(CGRect frame)
    : UIView(frame)
{
}

// --- Targets and actions -------------------------------------------------------------------------

void UIControl::addTarget(const Ref<NSObject>& target, SEL action, UIControlEvents events)
{
    if (!action || !events)
        return;
    // The same target and action share one entry: adding it for 64 and later for 256 leaves one
    // entry with 320. Comparing hasTarget keeps an entry whose target has died, and so locks to
    // null, from passing for a responder-chain entry.
    for (auto& entry : m_actions) {
        if (entry.action == action && entry.hasTarget == (target != nullptr) && entry.target.lock() == target) {
            entry.events |= events;
            return;
        }
    }
    m_actions.push_back({ target, target != nullptr, action, events });
}

void UIControl::removeTarget(const NSObject* target, SEL action, UIControlEvents events)
{
    for (auto& entry : m_actions) {
        if ((!target || entry.target.lock().get() == target) && (!action || entry.action == action))
            entry.events &= ~events;
    }
    // Entries left without events go, and so do those whose target has died, whichever target was
    // asked for. An entry holding 320 that loses 64 stays with 256.
    std::erase_if(m_actions, [](const TargetAction& entry) { return entry.events == 0 || (entry.hasTarget && entry.target.expired()); });
}

std::vector<SEL> UIControl::actionsForTarget(const NSObject* target, UIControlEvents events) const
{
    std::vector<SEL> result;
    for (const auto& entry : m_actions) {
        // Null here selects only the responder-chain entries, unlike removeTarget, where null
        // matches everything.
        bool sameTarget = target ? entry.target.lock().get() == target : !entry.hasTarget;
        if (sameTarget && (entry.events & events))
            result.push_back(entry.action);
    }
    return result;
}

UIControlEvents UIControl::allControlEvents() const
{
    UIControlEvents all = 0;
    for (const auto& entry : m_actions)
        all |= entry.events;
    return all;
}

void UIControl::sendActionsForControlEvents(UIControlEvents events)
{
    sendActionsForControlEvents(events, nullptr);
}

void UIControl::sendActionsForControlEvents(UIControlEvents events, const Ref<UIEvent>& event)
{
    // A handler may release the control, so it is held until the loop ends. The loop also walks a
    // copy of the entries, because a handler may add or remove targets; such a change takes effect
    // from the next send.
    auto self = ref(this);
    // Event by event in bit order, each to its targets in the order they were added.
    auto actions = m_actions;
    // Shifting past the top bit gives 0, and the test for a nonzero bit then ends the loop;
    // without it a mask with the top bit set would never finish.
    for (UIControlEvents bit = 1; bit && bit <= events; bit <<= 1) {
        if (!(events & bit))
            continue;
        for (const auto& entry : actions) {
            if (!(entry.events & bit))
                continue;
            // Locked just before sending, so a target destroyed by an earlier handler is skipped
            // instead of falling through to the responder chain.
            auto target = entry.target.lock();
            if (entry.hasTarget && !target)
                continue;
            sendAction(entry.action, target, event);
        }
    }
}

void UIControl::sendAction(SEL action, const Ref<NSObject>& target, const Ref<UIEvent>& event)
{
    if (!action)
        return;
    Ref<NSObject> receiver = target;
    if (!receiver) {
        // The search starts at the control itself, so its own method wins over one further up. If
        // nobody answers, the action is dropped silently.
        for (UIResponder* responder = this; responder; responder = responder->nextResponderPointer()) {
            if (responder->respondsToSelector(action)) {
                receiver = ref(static_cast<NSObject*>(responder));
                break;
            }
        }
        if (!receiver)
            return;
    }
    auto self = std::static_pointer_cast<UIControl>(shared_from_this());
    switch (colonCount(action)) {
    case 0: objc::msgSend<void>(receiver.get(), action); break;
    case 1: objc::msgSend<void, Ref<UIControl>>(receiver.get(), action, self); break;
    default: objc::msgSend<void, Ref<UIControl>, Ref<UIEvent>>(receiver.get(), action, self, event); break;
    }
}

// --- State ---------------------------------------------------------------------------------------

void UIControl::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    // Disabling in mid-touch abandons the touch: with m_touchActive false, trackedTouchIn finds
    // nothing, so later moves, the lift or a cancel send no events. The fields are written
    // directly, so stateDidChange runs once for the whole change.
    if (!enabled) {
        m_highlighted = false;
        m_tracking = false;
        m_touchActive = false;
    }
    stateDidChange();
}

void UIControl::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    stateDidChange();
}

void UIControl::setHighlighted(bool highlighted)
{
    if (highlighted == m_highlighted)
        return;
    m_highlighted = highlighted;
    stateDidChange();
}

UIControlState UIControl::state() const
{
    UIControlState state = UIControlStateNormal;
    if (m_highlighted)
        state |= UIControlStateHighlighted;
    if (!m_enabled)
        state |= UIControlStateDisabled;
    if (m_selected)
        state |= UIControlStateSelected;
    return state;
}

// --- Touches -------------------------------------------------------------------------------------

bool UIControl::isInsideWithTolerance(CGPoint point) const
{
    // Negative insets grow the rectangle: a control 44 points high accepts y from -70 up to 114.
    return CGRectContainsPoint(CGRectInset(bounds(), -touchTolerance, -touchTolerance), point);
}

Ref<UITouch> UIControl::trackedTouchIn(const UITouchSet& touches) const
{
    auto tracked = m_trackedTouch.lock();
    // m_trackedTouch is not cleared when a touch finishes, so m_touchActive tells whether it still
    // counts.
    if (!tracked || !m_touchActive)
        return nullptr;
    return std::find(touches.begin(), touches.end(), tracked) != touches.end() ? tracked : nullptr;
}

void UIControl::touchesBegan(const UITouchSet& touches, const Ref<UIEvent>& event)
{
    // While one touch is active further touches are ignored, and of several arriving together only
    // the first is followed.
    if (!m_enabled || m_touchActive || touches.empty())
        return;
    auto self = ref(this);
    auto touch = touches.front();
    m_trackedTouch = touch;
    m_touchActive = true;
    m_touchInside = true;
    // A false result stops only the tracking calls; m_touchActive stays set, so highlighting and
    // touch events go on.
    m_tracking = objc::msgSend<bool, UITouch*, UIEvent*>(this, "beginTrackingWithTouch:withEvent:", touch.get(), event.get());
    setHighlighted(true);
    UIControlEvents events = UIControlEventTouchDown;
    if (touch->tapCount() > 1)
        events |= UIControlEventTouchDownRepeat;
    sendTouchEvents(events, event);
}

void UIControl::touchesMoved(const UITouchSet& touches, const Ref<UIEvent>& event)
{
    auto touch = trackedTouchIn(touches);
    if (!m_enabled || !touch)
        return;
    auto self = ref(this);
    // The old value is needed to detect a crossing. A finger that has just left sends 8 + 32 = 40,
    // which arrives as dragOutside and then dragExit.
    bool wasInside = m_touchInside;
    m_touchInside = isInsideWithTolerance(touch->locationInView(this));
    if (m_tracking)
        m_tracking = objc::msgSend<bool, UITouch*, UIEvent*>(this, "continueTrackingWithTouch:withEvent:", touch.get(), event.get());
    setHighlighted(m_touchInside);
    UIControlEvents events = m_touchInside ? UIControlEventTouchDragInside : UIControlEventTouchDragOutside;
    if (wasInside != m_touchInside)
        events |= m_touchInside ? UIControlEventTouchDragEnter : UIControlEventTouchDragExit;
    sendTouchEvents(events, event);
}

void UIControl::touchesEnded(const UITouchSet& touches, const Ref<UIEvent>& event)
{
    auto touch = trackedTouchIn(touches);
    if (!m_enabled || !touch)
        return;
    auto self = ref(this);
    m_touchInside = isInsideWithTolerance(touch->locationInView(this));
    if (m_tracking)
        objc::msgSend<void, UITouch*, UIEvent*>(this, "endTrackingWithTouch:withEvent:", touch.get(), event.get());
    // Cleared before the events go out, so a handler sees the control no longer tracking and not
    // highlighted, while m_touchInside keeps its value until they have been sent.
    m_tracking = false;
    m_touchActive = false;
    setHighlighted(false);
    sendTouchEvents(m_touchInside ? UIControlEventTouchUpInside : UIControlEventTouchUpOutside, event);
    // This bypasses sendTouchEvents, so a control that sends its own touch events still gets it if
    // it asks for primary actions.
    if (m_touchInside && sendsPrimaryActionOnTouchUpInside())
        sendActionsForControlEvents(UIControlEventPrimaryActionTriggered, event);
    m_touchInside = false;
}

// No enabled test is needed here, since disabling already makes trackedTouchIn return null.
void UIControl::touchesCancelled(const UITouchSet& touches, const Ref<UIEvent>& event)
{
    auto touch = trackedTouchIn(touches);
    if (!touch)
        return;
    auto self = ref(this);
    if (m_tracking)
        objc::msgSend<void, UIEvent*>(this, "cancelTrackingWithEvent:", event.get());
    m_tracking = false;
    m_touchActive = false;
    m_touchInside = false;
    setHighlighted(false);
    sendTouchEvents(UIControlEventTouchCancel, event);
}

void UIControl::sendTouchEvents(UIControlEvents events, const Ref<UIEvent>& event)
{
    if (!sendsOwnTouchEvents())
        sendActionsForControlEvents(events, event);
}
