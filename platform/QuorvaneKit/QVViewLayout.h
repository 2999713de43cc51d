#pragma once
// The framework's view operations, usable on any view (the device's UIView category):
//
//   size:            width = w (only when w != 0), then height = h (only when h != 0)
//   x:               centre X = anchor
//   x:y:             centre X = x, then centre Y = y
//   top:padding:     top = anchor + padding
//   trailing:padding: trailing = anchor + padding (no sign change: -25 sits 25 points inside)
//   bottom:padding:  bottom = anchor + padding (no sign change)
//   fill             top, leading, trailing, bottom = the superview's, constant 0
//
// Every operation first switches the view's autoresizing translation off, also when it then
// makes no constraint. Each constraint is an equality whose first item is the view's anchor
// (view anchor = other anchor + constant) and is activated as soon as it is made, one at a
// time, in the order above. Nothing is returned or kept.
//
// Absent anchors: top/trailing/bottom accept a null anchor and make no constraint. x and x:y
// need present anchors, fill needs a superview: breaking that is a programming error and stops
// the process with a message naming the operation.
//
// Main thread only.
#include <CoreGraphics/CGGeometry.h>
#include <UIKit/NSLayoutAnchor.h>
#include <UIKit/UIView.h>

namespace QVViewLayout {

void size(UIView& view, CGSize size);
void x(UIView& view, const Ref<NSLayoutXAxisAnchor>& anchor);
void x(UIView& view, const Ref<NSLayoutXAxisAnchor>& x, const Ref<NSLayoutYAxisAnchor>& y);
void top(UIView& view, const Ref<NSLayoutYAxisAnchor>& anchor, CGFloat padding);
void trailing(UIView& view, const Ref<NSLayoutXAxisAnchor>& anchor, CGFloat padding);
void bottom(UIView& view, const Ref<NSLayoutYAxisAnchor>& anchor, CGFloat padding);
void fill(UIView& view);

} // namespace QVViewLayout
