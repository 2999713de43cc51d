#pragma once
// UIKeyInput: what a responder that takes typed text implements (a text view, a field). The
// keyboard - the window's real one, the on-screen one, the simulator's `type` and `key`
// commands - sends its keys to the first responder when it implements this interface:
//   a typed character or string  -> insertText(text)   (UTF-8, possibly several characters)
//   Return                       -> insertText("\n")
//   Backspace                    -> deleteBackward()   (does nothing when there is no text)
// A responder combines it with its UIKit base class (class UITextView : public UIView, public
// UIKeyInput); the keyboard finds it with dynamic_cast.
//
// Main thread only.
#include <string>

class UIKeyInput {
public:
    virtual ~UIKeyInput() = default;

    virtual bool hasText() const = 0;
    virtual void insertText(const std::string& text) = 0;
    virtual void deleteBackward() = 0;
};
