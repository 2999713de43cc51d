#pragma once
// Between UIView's property setters and its animation blocks (UIViewAnimation.cpp).
//
// A setter of an animatable property (frame, bounds, center, transform, alpha,
// backgroundColor) reads `fromValue` for each key path it may change before it writes the
// model, then calls `modelDidChange` for each key path whose model value changed. Inside an
// animation block with a duration that adds a layer animation from that value to the new one;
// outside, it removes a running animation of the key path (which then reports finished = false).
#include <QuartzCore/CAValue.h>

#include <string>

class CALayer;
class UIView;

namespace UIKitPrivate {

// The model value, or the presentation value when the open block begins from the current state.
CAValue animationFromValue(const CALayer& layer, const std::string& keyPath);
void modelDidChange(UIView& view, CALayer& layer, const std::string& keyPath, const CAValue& from, const CAValue& to);
// Running UIView animations that block touches to `view` (no allowUserInteraction option).
bool viewHasBlockingAnimations(const UIView& view);
// A view being destroyed: drop what is kept about it.
void forgetView(const UIView& view);

} // namespace UIKitPrivate
