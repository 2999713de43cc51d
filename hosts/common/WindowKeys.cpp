/*
 * Holds the key bindings as fixed text, built on the first call of all() and shared by reference
 * afterwards. It dispatches nothing: WindowInput::key() has its own switch, so a changed key must
 * be edited in both places.
 */
#include "WindowKeys.h"

namespace WindowKeys {

const std::vector<Binding>& all()
{
    static const std::vector<Binding> bindings {
        { "Mouse", "one finger: click to tap, hold to press, drag to swipe" },
        { "Ctrl + drag", "pinch about the press point (up spreads)" },
        { "Shift + drag", "rotate about the press point (right turns clockwise)" },
        { "Typing", "text, Return and Backspace to the focused text" },
        { "F1", "show or hide this help" },
        { "F2", "light or dark appearance" },
        { "F3 / Home", "the home screen" },
        { "F4", "Photos" },
        { "F5", "Settings" },
        { "Esc", "close this help, else quit" },
    };
    return bindings;
}

} // namespace WindowKeys
