#pragma once
// UIGestureRecognizer: watches the touches of a view (and of the views inside it) and turns
// them into a gesture, reporting by target-action.
//
// States, in the device's numbering: possible 0, began 1, changed 2, ended 3 (= recognized),
// cancelled 4, failed 5. A discrete gesture (a tap) goes possible -> ended; a continuous one
// (pan, pinch, long press) possible -> began -> changed… -> ended or cancelled. Failing is
// possible -> failed. After the touch sequence is over a finished recogniser resets to possible
// (reset() runs).
//
// Delivery (see UIEventDispatch.h): the recognisers of the touched view and of its ancestors get
// every touch first, then the view's responder chain gets it. When a recogniser with
// cancelsTouchesInView (the default) recognises, the view gets touchesCancelled:withEvent: for
// the touches that recogniser holds and nothing more of them.
//
// Rules between recognisers of one touch sequence, applied when a recogniser leaves possible
// to begin or recognise:
//  - delegate gestureRecognizerShouldBegin: false makes it fail instead;
//  - while a recogniser it must wait for (requireGestureRecognizerToFail:, or the delegates'
//    shouldRequireFailureOf / shouldBeRequiredToFailBy) is still possible, the transition is
//    held; it goes through when that one fails, and becomes failed when that one recognises;
//  - without simultaneous recognition (neither delegate's shouldRecognizeSimultaneouslyWith
//    says yes) the first to begin or recognise wins: the others still possible fail, and a
//    recogniser that wants to begin while another is already recognising fails.
//
// Actions go through the runtime (so hooked or added methods run), for began, changed, ended
// and cancelled: "Tap" is sent without arguments, "LongPress:" with the recogniser as a
// Ref<UIGestureRecognizer>, by the selector's colon count. Targets are not owned (weak): a
// target that is gone is skipped. The delegate is weak too.
//
// The view owns its recognisers (UIView::addGestureRecognizer); a recogniser sees its view
// without owning it.
//
// Main thread only.
#include <CoreGraphics/CGGeometry.h>
#include <ObjC/NSObject.h>
#include <UIKit/UIResponder.h>
#include <UIKit/UITouch.h>

#include <memory>
#include <optional>
#include <vector>

class UIView;
class UITouch;
class UIEvent;
class UIGestureRecognizer;
struct UILayoutItemHandle;

enum class UIGestureRecognizerState : long {
    possible = 0,
    began = 1,
    changed = 2,
    ended = 3,
    cancelled = 4,
    failed = 5,
    recognized = 3,
};

// Every operation is optional: the defaults are the device's answers without a delegate.
class UIGestureRecognizerDelegate {
public:
    virtual ~UIGestureRecognizerDelegate() = default;
    virtual bool gestureRecognizerShouldBegin(UIGestureRecognizer* recognizer) { return true; }
    virtual bool gestureRecognizerShouldRecognizeSimultaneouslyWith(UIGestureRecognizer* recognizer, UIGestureRecognizer* other)
    {
        return false;
    }
    virtual bool gestureRecognizerShouldRequireFailureOf(UIGestureRecognizer* recognizer, UIGestureRecognizer* other) { return false; }
    virtual bool gestureRecognizerShouldBeRequiredToFailBy(UIGestureRecognizer* recognizer, UIGestureRecognizer* other) { return false; }
    virtual bool gestureRecognizerShouldReceive(UIGestureRecognizer* recognizer, UITouch* touch) { return true; }
};

class UIGestureRecognizer : public NSObject {
public:
    OBJC_CLASS(UIGestureRecognizer, NSObject)

    UIGestureRecognizer();
    // initWithTarget:action:. The target is not owned.
    UIGestureRecognizer(const Ref<NSObject>& target, SEL action);
    ~UIGestureRecognizer() override;

    void addTarget(const Ref<NSObject>& target, SEL action);
    // A null target removes the action from every target; a null action every action of it.
    void removeTarget(const NSObject* target, SEL action);

    UIGestureRecognizerState state() const { return m_state; }
    Ref<UIView> view() const;
    UIView* viewPointer() const;
    bool isEnabled() const { return m_enabled; }
    // Disabling a recogniser that is recognising cancels it.
    void setEnabled(bool enabled);
    Ref<UIGestureRecognizerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const Ref<UIGestureRecognizerDelegate>& delegate) { m_delegate = delegate; }
    bool cancelsTouchesInView() const { return m_cancelsTouchesInView; }
    void setCancelsTouchesInView(bool cancels) { m_cancelsTouchesInView = cancels; }

    // This recogniser does not leave possible until `other` has failed. Held weakly.
    void requireGestureRecognizerToFail(const Ref<UIGestureRecognizer>& other);

    // The centroid of the touches held (the last one once they are lifted), in `view`'s space
    // (null: the window's).
    virtual CGPoint locationInView(const UIView* view) const;
    CGPoint locationInView(const Ref<UIView>& view) const { return locationInView(view.get()); }
    CGPoint locationOfTouch(long index, const UIView* view) const;
    // Touches down and held by this recogniser.
    long numberOfTouches() const { return static_cast<long>(m_touches.size()); }

    // --- For subclasses (the device's UIGestureRecognizerSubclass.h) ---
    virtual void touchesBegan(const UITouchSet& touches, const Ref<UIEvent>& event) { }
    virtual void touchesMoved(const UITouchSet& touches, const Ref<UIEvent>& event) { }
    virtual void touchesEnded(const UITouchSet& touches, const Ref<UIEvent>& event) { }
    virtual void touchesCancelled(const UITouchSet& touches, const Ref<UIEvent>& event);
    // Back to possible: subclasses clear their own state (and call the base).
    virtual void reset() { }
    // Whether this recogniser recognising makes `other` fail / can be made to fail by `other`.
    virtual bool canPreventGestureRecognizer(const UIGestureRecognizer* other) const { return true; }
    virtual bool canBePreventedByGestureRecognizer(const UIGestureRecognizer* other) const { return true; }
    // Applies the rules above; actions are sent for the states that report.
    void setState(UIGestureRecognizerState state);
    // Keep the recogniser in the sequence after its touches lifted (a tap waiting for the next
    // tap): without it a recogniser still possible once its touches are gone fails.
    void setAwaitingMoreTouches(bool awaiting) { m_awaitingTouches = awaiting; }
    bool isAwaitingMoreTouches() const { return m_awaitingTouches; }
    // The touches held, in the order they came.
    const UITouchSet& touches() const { return m_touches; }
    // Framework internal: a state change held for a required failure.
    std::optional<UIGestureRecognizerState> pendingState() const { return m_pendingState; }

    // --- Framework (the event dispatcher) ---
    void setViewHandle(std::shared_ptr<UILayoutItemHandle> handle);
    // Whether this recogniser takes part in new touches now.
    bool acceptsNewTouches() const;
    // Hands touches of one phase to the subclass after bookkeeping.
    void deliverTouches(UITouchPhase phase, const UITouchSet& touches, const Ref<UIEvent>& event);
    // After an event or a timer: finishes recognisers whose sequence is over and resets those
    // that are done. Safe to call at any time.
    static void settleActiveRecognizers();
    // The recognisers in the current touch sequence.
    static std::vector<Ref<UIGestureRecognizer>> activeRecognizers();

    // Sends the actions now (continuous recognisers that change on a timer use setState).
    void sendActions();

private:
    struct TargetAction {
        Weak<NSObject> target;
        SEL action;
    };

    bool mustWaitFor(UIGestureRecognizer& other);
    bool simultaneousWith(UIGestureRecognizer& other);
    void applyState(UIGestureRecognizerState state);
    void didFail();
    void cancelTouchesInView();
    void resetToPossible();
    void joinSequence();

    std::vector<TargetAction> m_targets;
    std::shared_ptr<UILayoutItemHandle> m_viewHandle;
    UIGestureRecognizerState m_state = UIGestureRecognizerState::possible;
    std::optional<UIGestureRecognizerState> m_pendingState;
    bool m_enabled = true;
    bool m_cancelsTouchesInView = true;
    bool m_awaitingTouches = false;
    Weak<UIGestureRecognizerDelegate> m_delegate;
    std::vector<Weak<UIGestureRecognizer>> m_requiredToFail;
    UITouchSet m_touches;
    CGPoint m_lastLocation {}; // window points
};
