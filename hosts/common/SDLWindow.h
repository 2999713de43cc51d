#pragma once
// The device in an SDL2 window on the real clock: the key window's layer tree drawn at the
// window's own pixel size (the profile's scale, less when the desktop is smaller) into a
// retained frame, redrawing and uploading only what changed. A change of any layer asks the
// frame loop for a frame; the window presents at most once per display refresh while changes
// come, and sleeps in the event wait (no CPU) while nothing changes and no timer is due.
//
// The pixels go to the display through the window's own surface (X11 shared memory): only the
// damaged rectangles are converted and sent, with no renderer in between, which on a machine
// without a GPU would emulate OpenGL in software. TAVIK_WINDOW_RENDERER=opengl or =software
// uses an SDL renderer with a streaming texture instead (for comparison). With
// TAVIK_FRAME_STATS set the window writes how many frames it presented every five seconds.
//
// Input: WindowInput.h (mouse as a finger, Ctrl / Shift + drag for two fingers, the keyboard to
// the first responder, F-keys for the help, appearance and switching apps). Closing the
// window or Escape ends the app; so does the simulator going away (its control pipe closes).
//
// Main thread only.
#include <string>

class ControlChannel;
struct HostContext;

// Whether SDL can open a window here ($DISPLAY or $WAYLAND_DISPLAY set and video init works).
bool sdlVideoAvailable(std::string* reason);

// Runs until the window is closed; the process exit code. `driver` (may be null) is watched
// for the simulator going away and told which app to open next ("open settings").
int runSDLWindow(HostContext& context, ControlChannel* driver);
