/*
 * Tracks the single first responder and passes touches along the responder chain. Each hop goes
 * from a base touch method through a send function to the runtime, which finds the implementation
 * for the next responder, so hooks and overrides run at every step. Taking first-responder status
 * makes the previous holder resign first, and that holder may refuse.
 */
#include <UIKit/UIResponder.h>

#include <UIKit/private/UIKeyboardState.h>

namespace {

// One slot shared by all responders. It is weak, so it does not keep the responder alive, and a
// destroyed one reads as null.
Weak<UIResponder>& firstResponderSlot()
{
    static Weak<UIResponder> slot;
    return slot;
}


// The touch members take their arguments by reference; the call must use that very signature.
void send(UIResponder* responder, const char* selector, const UITouchSet& touches, const Ref<UIEvent>& event)
{
    if (!responder)
        return;
    using Fn = void (*)(id, SEL, const UITouchSet&, const Ref<UIEvent>&);
    // The type encoding is built once, on the first send, and must describe the same signature as
    // Fn, through which the result is called.
    static const std::string types = objc::encode<void, const UITouchSet&, const Ref<UIEvent>&>();
    SEL sel = sel_registerName(selector);
    IMP imp = objc::lookup(responder, sel, types);
    reinterpret_cast<Fn>(imp)(responder, sel, touches, event);
}

} // namespace

void UIResponder::objcRegisterMethods(Class cls)
{
    // These selector strings must match those in the send functions below, or a send would look up
    // a different method.
    objc::addMember<&UIResponder::touchesBegan>(cls, "touchesBegan:withEvent:");
    objc::addMember<&UIResponder::touchesMoved>(cls, "touchesMoved:withEvent:");
    objc::addMember<&UIResponder::touchesEnded>(cls, "touchesEnded:withEvent:");
    objc::addMember<&UIResponder::touchesCancelled>(cls, "touchesCancelled:withEvent:");
}

bool UIResponder::becomeFirstResponder()
{
    if (!canBecomeFirstResponder())
        return false;
    // Lives until the function returns, so it also spans the resignation of the previous
    // responder, which creates one of its own.
    UIKeyboardState::ResponderChange change; // the keyboard follows the new responder
    auto self = ref(this);
    if (!self)
        return false;
    auto previous = firstResponderSlot().lock();
    if (previous.get() == this)
        return true;
    // A refusal leaves the slot with the old responder. On success the base resignFirstResponder
    // has emptied it before the new one is stored.
    if (previous && !previous->resignFirstResponder())
        return false;
    firstResponderSlot() = self;
    return true;
}

bool UIResponder::resignFirstResponder()
{
    UIKeyboardState::ResponderChange change;
    // Resigning while another responder holds the slot succeeds and leaves that holder in place.
    if (firstResponderSlot().lock().get() == this)
        firstResponderSlot().reset();
    return true;
}

bool UIResponder::isFirstResponder() const
{
    return firstResponderSlot().lock().get() == this;
}

Ref<UIResponder> UIResponder::currentFirstResponder()
{
    return firstResponderSlot().lock();
}

// The base implementations forward along the chain, as the device's do.
void UIResponder::touchesBegan(const UITouchSet& touches, const Ref<UIEvent>& event)
{
    if (auto* next = nextResponderPointer())
        sendTouchesBegan(next, touches, event);
}

void UIResponder::touchesMoved(const UITouchSet& touches, const Ref<UIEvent>& event)
{
    if (auto* next = nextResponderPointer())
        sendTouchesMoved(next, touches, event);
}

void UIResponder::touchesEnded(const UITouchSet& touches, const Ref<UIEvent>& event)
{
    if (auto* next = nextResponderPointer())
        sendTouchesEnded(next, touches, event);
}

void UIResponder::touchesCancelled(const UITouchSet& touches, const Ref<UIEvent>& event)
{
    if (auto* next = nextResponderPointer())
        sendTouchesCancelled(next, touches, event);
}

void UIResponder::sendTouchesBegan(UIResponder* responder, const UITouchSet& touches, const Ref<UIEvent>& event)
{
    send(responder, "touchesBegan:withEvent:", touches, event);
}

void UIResponder::sendTouchesMoved(UIResponder* responder, const UITouchSet& touches, const Ref<UIEvent>& event)
{
    send(responder, "touchesMoved:withEvent:", touches, event);
}

void UIResponder::sendTouchesEnded(UIResponder* responder, const UITouchSet& touches, const Ref<UIEvent>& event)
{
    send(responder, "touchesEnded:withEvent:", touches, event);
}

void UIResponder::sendTouchesCancelled(UIResponder* responder, const UITouchSet& touches, const Ref<UIEvent>& event)
{
    send(responder, "touchesCancelled:withEvent:", touches, event);
}
