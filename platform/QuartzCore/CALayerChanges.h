#pragma once
// The one path by which a change of any layer tree asks for a frame. A layer that changes how
// it is drawn takes a fresh stamp from nextStamp() (stamps only grow, so a renderer that
// remembers the stamp it drew can tell whether a layer changed since) and calls
// layerChanged(); a layer that needs display or layout calls frameRequested(). Both tell the
// listener, which UIKit's frame loop installs to schedule a frame.
//
// Stamps are atomic and may be taken on any thread; the listener is called on the thread that
// made the change (the main thread for on-screen trees) and must be cheap.
#include <cstdint>

namespace CALayerChanges {

using Listener = void (*)();

// Replaces the listener (null: none).
void setListener(Listener listener);

std::uint64_t nextStamp();
// The newest stamp handed out: unchanged means no layer anywhere changed.
std::uint64_t latestStamp();

void layerChanged();
void frameRequested();

} // namespace CALayerChanges
