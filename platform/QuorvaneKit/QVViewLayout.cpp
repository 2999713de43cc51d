/*
 * Pins views with Auto Layout constraints that are made and activated at once. Each helper first
 * turns off the autoresizing translation, since constraints derived from the view's frame would
 * conflict with those added here. The edge helpers take a null anchor as nothing to pin, while the
 * centring helpers and fill stop the process when what they need is absent. Constraints add up: a
 * second call does not replace those of the first.
 */
#include <QuorvaneKit/QVViewLayout.h>

#include <UIKit/NSLayoutConstraint.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Does not return, so code after a failed check can use the anchor or superview without testing it
// again.
[[noreturn]] void misuse(const char* operation, const char* requirement)
{
    std::fprintf(stderr, "QuorvaneKit: %s needs %s\n", operation, requirement);
    std::abort();
}

void activate(const Ref<NSLayoutConstraint>& constraint)
{
    if (constraint)
        constraint->setActive(true);
}

} // namespace

namespace QVViewLayout {

void size(UIView& view, CGSize size)
{
    view.setTranslatesAutoresizingMaskIntoConstraints(false);
    // Zero leaves that dimension free: 44 by 0 fixes the width and lets other constraints decide
    // the height.
    if (size.width != 0)
        activate(view.widthAnchor()->constraintEqualToConstant(size.width));
    if (size.height != 0)
        activate(view.heightAnchor()->constraintEqualToConstant(size.height));
}

void x(UIView& view, const Ref<NSLayoutXAxisAnchor>& anchor)
{
    view.setTranslatesAutoresizingMaskIntoConstraints(false);
    if (!anchor)
        misuse("x:", "an X-axis anchor");
    activate(view.centerXAnchor()->constraintEqualToAnchor(anchor));
}

void x(UIView& view, const Ref<NSLayoutXAxisAnchor>& xAnchor, const Ref<NSLayoutYAxisAnchor>& yAnchor)
{
    view.setTranslatesAutoresizingMaskIntoConstraints(false);
    if (!xAnchor || !yAnchor)
        misuse("x:y:", "both anchors");
    activate(view.centerXAnchor()->constraintEqualToAnchor(xAnchor));
    activate(view.centerYAnchor()->constraintEqualToAnchor(yAnchor));
}

void top(UIView& view, const Ref<NSLayoutYAxisAnchor>& anchor, CGFloat padding)
{
    view.setTranslatesAutoresizingMaskIntoConstraints(false);
    if (anchor)
        activate(view.topAnchor()->constraintEqualToAnchor(anchor, padding));
}

// The padding is passed on without a change of sign, so -16 puts the edge 16 points before the
// anchor; bottom works the same way.
void trailing(UIView& view, const Ref<NSLayoutXAxisAnchor>& anchor, CGFloat padding)
{
    view.setTranslatesAutoresizingMaskIntoConstraints(false);
    if (anchor)
        activate(view.trailingAnchor()->constraintEqualToAnchor(anchor, padding));
}

void bottom(UIView& view, const Ref<NSLayoutYAxisAnchor>& anchor, CGFloat padding)
{
    view.setTranslatesAutoresizingMaskIntoConstraints(false);
    if (anchor)
        activate(view.bottomAnchor()->constraintEqualToAnchor(anchor, padding));
}

void fill(UIView& view)
{
    view.setTranslatesAutoresizingMaskIntoConstraints(false);
    UIView* superview = view.superviewPointer();
    // Add the view to its parent before this call, as the four edges are tied to the superview's
    // anchors.
    if (!superview)
        misuse("fill", "a view that has a superview");
    activate(view.topAnchor()->constraintEqualToAnchor(superview->topAnchor()));
    activate(view.leadingAnchor()->constraintEqualToAnchor(superview->leadingAnchor()));
    activate(view.trailingAnchor()->constraintEqualToAnchor(superview->trailingAnchor()));
    activate(view.bottomAnchor()->constraintEqualToAnchor(superview->bottomAnchor()));
}

} // namespace QVViewLayout
