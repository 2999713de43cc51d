#pragma once
// Keeps the on-screen keyboard in step with the first responder. Every change of first
// responder runs inside a ResponderChange; when the outermost one ends, the keyboard comes up
// in the first responder's window if that responder takes text (UIKeyInput), and goes down
// otherwise. Nested changes (a text view resigning because another one takes over) therefore
// never bounce the keyboard.
//
// Main thread only.

namespace UIKeyboardState {

class ResponderChange {
public:
    ResponderChange();
    ~ResponderChange();
    ResponderChange(const ResponderChange&) = delete;
    ResponderChange& operator=(const ResponderChange&) = delete;
};

} // namespace UIKeyboardState
