#pragma once
// The responder chain. Touches and other events travel from the view they hit along
// nextResponder: a view -> its controller when it is a controller's root view -> its superview
// ... -> the window -> the application.
//
// The touch methods are dispatched through the runtime (selectors "touchesBegan:withEvent:"
// and so on), so a method added or hooked on a class reaches them as on the device. A C++
// subclass overrides the virtuals; the base implementations pass the touches on to the next
// responder. Always send them through the send* functions below: they call with the exact
// signature the runtime registered.
//
// Main thread only.
#include <ObjC/NSObject.h>

#include <vector>

class UITouch;
class UIEvent;

// The touches of one phase of an event, in the order the event lists them.
using UITouchSet = std::vector<Ref<UITouch>>;

class UIResponder : public NSObject {
public:
    OBJC_CLASS_WITH_METHODS(UIResponder, NSObject)

    // Null at the end of the chain.
    virtual Ref<UIResponder> nextResponder() const { return nullptr; }
    // Raw form of nextResponder() that also works while an object is being built (not owned
    // yet). A borrow for the duration of the call.
    virtual UIResponder* nextResponderPointer() const { return nextResponder().get(); }

    virtual bool canBecomeFirstResponder() const { return false; }
    virtual bool becomeFirstResponder();
    virtual bool resignFirstResponder();
    bool isFirstResponder() const;
    // The responder that took first-responder status last and still has it, or null.
    static Ref<UIResponder> currentFirstResponder();

    // The event's own touches reach these in the order began, moved..., ended or cancelled.
    virtual void touchesBegan(const UITouchSet& touches, const Ref<UIEvent>& event);
    virtual void touchesMoved(const UITouchSet& touches, const Ref<UIEvent>& event);
    virtual void touchesEnded(const UITouchSet& touches, const Ref<UIEvent>& event);
    virtual void touchesCancelled(const UITouchSet& touches, const Ref<UIEvent>& event);

    // Send through the runtime (so hooks run) with the registered signature.
    static void sendTouchesBegan(UIResponder* responder, const UITouchSet& touches, const Ref<UIEvent>& event);
    static void sendTouchesMoved(UIResponder* responder, const UITouchSet& touches, const Ref<UIEvent>& event);
    static void sendTouchesEnded(UIResponder* responder, const UITouchSet& touches, const Ref<UIEvent>& event);
    static void sendTouchesCancelled(UIResponder* responder, const UITouchSet& touches, const Ref<UIEvent>& event);
};
