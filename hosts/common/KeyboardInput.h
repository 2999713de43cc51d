#pragma once
// The seam through which typed text and special keys reach the app: the SDL window's keyboard
// and the scenario commands `type TEXT` and `key return|backspace`. Keys go to the first
// responder (UIResponder::currentFirstResponder) when it implements UIKeyInput: text to
// insertText, Return as insertText("\n"), Backspace to deleteBackward. With no such responder
// the key is dropped with a log line, so a typed key is never silently lost.
//
// Main thread only.
#include <optional>
#include <string>

namespace KeyboardInput {

enum class Key { returnKey, backspace };

// "return" / "backspace"; nothing for any other name.
std::optional<Key> keyNamed(const std::string& name);

// False when nothing took it.
bool type(const std::string& text);
bool press(Key key);

} // namespace KeyboardInput
