/*
 * Sends typed text and special keys to whatever is first responder at the moment of the call.
 * type() and press() both look it up afresh through receiver(), so input follows the focus, and
 * their result tells whether anything took it.
 */
#include "KeyboardInput.h"

#include <Foundation/Log.h>
#include <UIKit/UIKeyInput.h>
#include <UIKit/UIResponder.h>

namespace KeyboardInput {

namespace {

// The first responder as a text taker, kept alive for the call; null when there is none.
struct Receiver {
    Ref<UIResponder> responder;
    UIKeyInput* input = nullptr;
};

Receiver receiver()
{
    Receiver found;
    found.responder = UIResponder::currentFirstResponder();
    // Not every responder takes text. The cast gives null for one that does not, and also when
    // there is no responder, so callers test input alone.
    found.input = dynamic_cast<UIKeyInput*>(found.responder.get());
    return found;
}

} // namespace

std::optional<Key> keyNamed(const std::string& name)
{
    if (name == "return")
        return Key::returnKey;
    if (name == "backspace")
        return Key::backspace;
    return std::nullopt;
}

bool type(const std::string& text)
{
    auto to = receiver();
    if (!to.input) {
        Log::print("[sim]: typed text dropped (nothing takes text input): " + text);
        return false;
    }
    to.input->insertText(text);
    return true;
}

bool press(Key key)
{
    auto to = receiver();
    if (!to.input) {
        Log::print(std::string("[sim]: key dropped (nothing takes text input): ") + (key == Key::returnKey ? "return" : "backspace"));
        return false;
    }
    if (key == Key::returnKey)
        to.input->insertText("\n");
    else
        to.input->deleteBackward();
    return true;
}

} // namespace KeyboardInput
