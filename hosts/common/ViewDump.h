#pragma once
// The view-tree dump of the simulator's `dump` command. Other tools read it, so the format is
// fixed:
//
//   {"windows": [window, ...], "presented": ["ClassName", ...]}
//
// where a window and every view is
//   {"class", "frame": [x, y, w, h], "bounds": [x, y, w, h], "alpha", "hidden",
//    "userInteraction", "transform": [a, b, c, d, tx, ty], "cornerRadius",
//    "backgroundColor": "#RRGGBBAA" | null, "tintColor": "#RRGGBBAA",
//    "text" (labels and text views), "image": {"symbol": NAME} | {"size": [w, h]} | null
//    (image views), "blurStyle" (visual-effect views; null without a blur),
//    "controller": class of the controller whose root view it is (absent otherwise),
//    "subviews": [...]}
//
// Geometry is presentation values (what is on screen mid-animation), frames in window points
// (the window's own frame in screen points); colours resolved by the view's traits.
// "presented" lists the controllers presented from the key window's root, bottom to top.
//
// Views of later kinds add their own fields through a decorator (controls add their state).
//
// Main thread only.
#include "Json.h"

#include <functional>

class UIView;
class UIWindow;

namespace ViewDump {

JsonValue application();
JsonValue window(UIWindow& window);
JsonValue view(UIView& view, const UIWindow* window);

// "#RRGGBBAA", components rounded to 0...255 (clamped).
std::string colourString(double red, double green, double blue, double alpha);

using Decorator = std::function<void(UIView& view, JsonValue& object)>;
// Runs for every dumped view after the common fields, in the order added.
void addDecorator(Decorator decorator);

} // namespace ViewDump
