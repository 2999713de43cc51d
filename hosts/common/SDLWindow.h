#pragma once
// The device in an SDL2 window on the real clock: the key window's layer tree drawn at the
// profile's scale (the window downscaled to fit the desktop if needed) whenever the frame loop
// presents.
//
// Input: the left mouse button is one finger; with Ctrl held a drag pinches (two fingers
// around the press point, dragging up spreads them), with Alt held it rotates (dragging right
// turns clockwise). Typed text and Return / Backspace go to KeyboardInput. F1 toggles light
// and dark appearance. Closing the window or Escape ends the app.
//
// Main thread only.
#include <string>

struct HostContext;

// Whether SDL can open a window here ($DISPLAY or $WAYLAND_DISPLAY set and video init works).
bool sdlVideoAvailable(std::string* reason);

// Runs until the window is closed; the process exit code.
int runSDLWindow(HostContext& context);
