#pragma once
// The frame loop: before the main loop waits (a before-waiting observer, registered when the
// first window is made), every visible window that needs it is laid out, views marked with
// setNeedsDisplay are drawn, and - when anything changed or an animation is running - the
// registered display sinks are asked to present the window. Headless, without a sink, nothing
// is presented. The simulator's SDL window and screenshot code register sinks.
//
// "Changed" has one source: every layer change reports through CALayerChanges, whose listener
// the frame loop installs (a view setter, new contents from a camera or a player, an animation
// added or ended all arrive there); setNeedsFrame is the same request for callers above the
// layers.
//
// Main thread only.
#include <CoreGraphics/CGImage.h>

#include <cstdint>
#include <functional>

class UIWindow;

namespace UIFrameLoop {

using DisplaySink = std::function<void(UIWindow& window)>;
using SinkID = std::uint64_t;

SinkID addDisplaySink(DisplaySink sink);
void removeDisplaySink(SinkID id);

// Something visible changed: the next frame presents.
void setNeedsFrame();
// Runs one frame now (layout, display, present when dirty). Returns whether it presented.
bool runFrame();
// Installs the before-waiting observer (idempotent; windows call it).
void install();

// How many frames were presented (for tests and the simulator's statistics).
std::uint64_t presentedFrameCount();

} // namespace UIFrameLoop

// Renders `window`'s layer tree (presentation values, so mid-animation states show) into an
// image at `scale` pixels per point (0: the screen's scale). Null for an empty window.
Ref<CGImage> UIWindowRenderImage(UIWindow& window, double scale = 0);
