/*
 * Turns layout requests into active constraints on the wrapped view. The helpers switch the
 * translation off, build an equality from a pair of anchors or a constant, and hand it to
 * activate(). The fill variants funnel into fillTop(), and the centring ones without a padding
 * into the padded x() and y(). A missing superview or centring anchor ends the process, while a
 * missing edge anchor only skips the constraint.
 */
#include "ViewLayout.h"

#include <UIKit/NSLayoutConstraint.h>

#include <cstdio>
#include <cstdlib>

namespace {

// UIKit installs an activated constraint on the nearest common ancestor of its two views, so both
// must already be in the same view tree. That is also why removeAllConstraints() has to search the
// ancestors.
void activate(const Ref<NSLayoutConstraint>& constraint)
{
    if (constraint)
        constraint->setActive(true);
}

// Being noreturn, it lets callers use the checked pointer right after the test without an else
// branch.
[[noreturn]] void preconditionFailed(const char* what)
{
    std::fprintf(stderr, "ViewLayout: %s\n", what);
    std::abort();
}

} // namespace

UIView& ViewLayout::superviewOrDie() const
{
    UIView* superview = m_view.superviewPointer();
    if (!superview)
        preconditionFailed("fill needs a view that has a superview");
    return *superview;
}

void ViewLayout::fill()
{
    fillTop(0, 0, 0, 0);
}

void ViewLayout::fillPadding(CGFloat padding)
{
    // With padding 10 in a superview 300 wide, the view runs from 10 to 290 and is 280 wide.
    fillTop(padding, padding, -padding, -padding);
}

// The left and right values go to the leading and trailing anchors, so they change sides in a
// right-to-left layout. A second call adds four more constraints beside the first four; with other
// values the two sets conflict unless removeAllConstraints() runs in between.
void ViewLayout::fillTop(CGFloat top, CGFloat left, CGFloat right, CGFloat bottom)
{
    m_view.setTranslatesAutoresizingMaskIntoConstraints(false);
    UIView& superview = superviewOrDie();
    activate(m_view.topAnchor()->constraintEqualToAnchor(superview.topAnchor(), top));
    activate(m_view.leadingAnchor()->constraintEqualToAnchor(superview.leadingAnchor(), left));
    activate(m_view.trailingAnchor()->constraintEqualToAnchor(superview.trailingAnchor(), right));
    activate(m_view.bottomAnchor()->constraintEqualToAnchor(superview.bottomAnchor(), bottom));
}

void ViewLayout::size(CGSize size)
{
    m_view.setTranslatesAutoresizingMaskIntoConstraints(false);
    // {0, 44} fixes the height and leaves the width to other constraints or the view's intrinsic
    // size, whereas width(0) really collapses the view.
    if (size.width != 0)
        activate(m_view.widthAnchor()->constraintEqualToConstant(size.width));
    if (size.height != 0)
        activate(m_view.heightAnchor()->constraintEqualToConstant(size.height));
}

void ViewLayout::width(CGFloat width)
{
    m_view.setTranslatesAutoresizingMaskIntoConstraints(false);
    activate(m_view.widthAnchor()->constraintEqualToConstant(width));
}

void ViewLayout::height(CGFloat height)
{
    m_view.setTranslatesAutoresizingMaskIntoConstraints(false);
    activate(m_view.heightAnchor()->constraintEqualToConstant(height));
}

void ViewLayout::x(const Ref<NSLayoutXAxisAnchor>& anchor)
{
    x(anchor, 0);
}

void ViewLayout::y(const Ref<NSLayoutYAxisAnchor>& anchor)
{
    y(anchor, 0);
}

void ViewLayout::x(const Ref<NSLayoutXAxisAnchor>& xAnchor, const Ref<NSLayoutYAxisAnchor>& yAnchor)
{
    x(xAnchor, 0);
    y(yAnchor, 0);
}

void ViewLayout::x(const Ref<NSLayoutXAxisAnchor>& anchor, CGFloat padding)
{
    m_view.setTranslatesAutoresizingMaskIntoConstraints(false);
    if (!anchor)
        preconditionFailed("x needs an anchor");
    // The padding shifts the centre and is not an inset: an anchor at 150 with padding -20 puts
    // the centre at 130. The anchor may also be an edge, which centres the view on that edge.
    activate(m_view.centerXAnchor()->constraintEqualToAnchor(anchor, padding));
}

void ViewLayout::y(const Ref<NSLayoutYAxisAnchor>& anchor, CGFloat padding)
{
    m_view.setTranslatesAutoresizingMaskIntoConstraints(false);
    if (!anchor)
        preconditionFailed("y needs an anchor");
    activate(m_view.centerYAnchor()->constraintEqualToAnchor(anchor, padding));
}

void ViewLayout::top(const Ref<NSLayoutYAxisAnchor>& anchor, CGFloat padding)
{
    m_view.setTranslatesAutoresizingMaskIntoConstraints(false);
    // After a null anchor the view has lost its frame-based placement and gained no edge, so other
    // constraints must place it.
    if (anchor)
        activate(m_view.topAnchor()->constraintEqualToAnchor(anchor, padding));
}

void ViewLayout::leading(const Ref<NSLayoutXAxisAnchor>& anchor, CGFloat padding)
{
    m_view.setTranslatesAutoresizingMaskIntoConstraints(false);
    if (anchor)
        activate(m_view.leadingAnchor()->constraintEqualToAnchor(anchor, padding));
}

void ViewLayout::trailing(const Ref<NSLayoutXAxisAnchor>& anchor, CGFloat padding)
{
    m_view.setTranslatesAutoresizingMaskIntoConstraints(false);
    if (anchor)
        activate(m_view.trailingAnchor()->constraintEqualToAnchor(anchor, padding));
}

void ViewLayout::bottom(const Ref<NSLayoutYAxisAnchor>& anchor, CGFloat padding)
{
    m_view.setTranslatesAutoresizingMaskIntoConstraints(false);
    if (anchor)
        activate(m_view.bottomAnchor()->constraintEqualToAnchor(anchor, padding));
}

void ViewLayout::removeAllConstraints()
{
    // A constraint can sit higher than the direct superview, for example when it ties this view to
    // one in another branch, so the walk goes up to the root.
    for (UIView* ancestor = m_view.superviewPointer(); ancestor; ancestor = ancestor->superviewPointer()) {
        // A copy: removing changes the ancestor's list while we walk it.
        auto installed = ancestor->constraints();
        for (const auto& constraint : installed) {
            if (constraint->firstItem().get() == static_cast<NSObject*>(&m_view))
                ancestor->removeConstraint(constraint);
            if (constraint->secondItem().get() == static_cast<NSObject*>(&m_view))
                ancestor->removeConstraint(constraint);
        }
    }
    // This list holds the width and height constraints, but also those installed here between the
    // view's subviews, so its contents lose their placement too.
    auto own = m_view.constraints();
    m_view.removeConstraints(own);
    // Comes last, because the constraints UIKit derives from the frame would clash with explicit
    // ones still installed.
    m_view.setTranslatesAutoresizingMaskIntoConstraints(true);
}
