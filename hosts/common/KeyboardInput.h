#pragma once
// The seam through which typed text and special keys reach the app: the SDL window's keyboard
// today, the scenario commands `type TEXT` and `key return|backspace` once text input exists.
// Whoever implements text entry installs a handler; until then input is dropped with a log
// line, so a typed key is never silently lost.
//
// Main thread only.
#include <functional>
#include <string>

namespace KeyboardInput {

enum class Key { returnKey, backspace };

struct Handler {
    std::function<bool(const std::string& text)> type; // true when someone took the text
    std::function<bool(Key key)> key;
};

void setHandler(Handler handler);
// False when no handler took it.
bool type(const std::string& text);
bool press(Key key);

} // namespace KeyboardInput
