#pragma once
// One-line Auto Layout placement for the extension's screens, used on any view:
//
//     layout(container).size({60, 60});
//     layout(container).trailing(view->trailingAnchor(), -25);
//
// Rules shared by every helper except removeAllConstraints():
//  - it first switches the view's autoresizing translation off, also when it then creates no
//    constraint;
//  - each constraint is an equality whose first item is this view's anchor and whose second
//    is the given anchor (or the superview's of the same kind): view anchor = other + constant;
//  - each constraint is activated as soon as it is made, one at a time, in the order listed;
//    nothing is returned or kept.
// Signs are the caller's: to sit 10 points inside a container's trailing or bottom edge pass
// -10. Only fillPadding() flips the sign of its trailing and bottom constants itself.
//
// Preconditions (programming errors, not runtime paths): the fill helpers need a superview;
// x() and y() need present anchors. The edge helpers accept an absent (null) anchor and then
// only switch the translation off.
//
// Main thread only.
#include <CoreGraphics/CGGeometry.h>
#include <UIKit/NSLayoutAnchor.h>
#include <UIKit/UIView.h>

class ViewLayout {
public:
    explicit ViewLayout(UIView& view) : m_view(view) { }

    // top, leading, trailing, bottom = the superview's, constant 0.
    void fill();
    // fill(padding:): +padding, +padding, -padding, -padding.
    void fillPadding(CGFloat padding);
    // fill(top:left:right:bottom:): each value added as given, so an inset on the right or
    // bottom needs a negative value here.
    void fillTop(CGFloat top, CGFloat left, CGFloat right, CGFloat bottom);

    // Width, then height; a zero component makes no constraint.
    void size(CGSize size);
    // Always made, also for 0.
    void width(CGFloat width);
    void height(CGFloat height);

    void x(const Ref<NSLayoutXAxisAnchor>& anchor);
    void y(const Ref<NSLayoutYAxisAnchor>& anchor);
    void x(const Ref<NSLayoutXAxisAnchor>& xAnchor, const Ref<NSLayoutYAxisAnchor>& yAnchor);
    void x(const Ref<NSLayoutXAxisAnchor>& anchor, CGFloat padding);
    void y(const Ref<NSLayoutYAxisAnchor>& anchor, CGFloat padding);

    void top(const Ref<NSLayoutYAxisAnchor>& anchor, CGFloat padding = 0);
    void leading(const Ref<NSLayoutXAxisAnchor>& anchor, CGFloat padding = 0);
    void trailing(const Ref<NSLayoutXAxisAnchor>& anchor, CGFloat padding = 0);
    void bottom(const Ref<NSLayoutYAxisAnchor>& anchor, CGFloat padding = 0);

    // Removes every constraint that names this view from its ancestors (first or second
    // item), then the view's own constraints, and switches the translation back on so its
    // frame places it again. Constraints between other views are left alone.
    void removeAllConstraints();

private:
    UIView& superviewOrDie() const;

    UIView& m_view;
};

inline ViewLayout layout(UIView& view) { return ViewLayout(view); }
inline ViewLayout layout(const Ref<UIView>& view) { return ViewLayout(*view); }
