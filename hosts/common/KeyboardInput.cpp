#include "KeyboardInput.h"

#include <Foundation/Log.h>

namespace KeyboardInput {

namespace {

Handler& current()
{
    static Handler handler;
    return handler;
}

} // namespace

void setHandler(Handler handler)
{
    current() = std::move(handler);
}

bool type(const std::string& text)
{
    if (current().type && current().type(text))
        return true;
    Log::print("[sim]: typed text dropped (nothing takes text input): " + text);
    return false;
}

bool press(Key key)
{
    if (current().key && current().key(key))
        return true;
    Log::print(std::string("[sim]: key dropped (nothing takes text input): ") + (key == Key::returnKey ? "return" : "backspace"));
    return false;
}

} // namespace KeyboardInput
