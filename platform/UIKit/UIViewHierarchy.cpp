// The view tree: adding, moving and removing subviews, with their layers, hooks, constraints
// and traits.
#include <UIKit/UIView.h>

#include <UIKit/NSLayoutConstraint.h>
#include <UIKit/UIFrameLoop.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UIViewController.h>
#include <UIKit/UIWindow.h>
#include <UIKit/private/UIKitLog.h>
#include <UIKit/private/UIViewLayoutPass.h>

#include <algorithm>

// Keeps three things in step: each view's m_superview, the back-to-front order of m_subviews, and
// the layer order. The public insert and reorder calls work out an index and end in attachSubview,
// which either reorders within one superview or moves the view in from elsewhere; removal goes
// through detachFromSuperview. Both announce the change with "will" hooks while the old tree still
// stands and "did" hooks once m_superview is updated, using the static helpers here to walk the
// moved subtree. Both then bump the layout generation, so that the next layoutIfNeeded solves the
// constraints again.
struct UIViewHierarchy {
    static void willMoveToWindow(UIView& view, UIWindow* window)
    {
        view.willMoveToWindow(window);
        // A hook may add or remove subviews, so the walk uses a copy of the list, whose references
        // also keep the views alive until their turn.
        auto subviews = view.m_subviews;
        for (auto& subview : subviews)
            willMoveToWindow(*subview, window);
    }

    static void didMoveToWindow(UIView& view)
    {
        // Takes no window argument because m_superview has already changed: a hook that asks for
        // window() gets the new one.
        view.didMoveToWindow();
        auto subviews = view.m_subviews;
        for (auto& subview : subviews)
            didMoveToWindow(*subview);
    }

    // Deactivates the constraints of `from` and its ancestors that name `view` or a view inside it.
    static void dropConstraintsNaming(UIView& view, UIView* from)
    {
        // Starts at the old superview and climbs to the root. Constraints installed on the view
        // itself or inside it are not visited, so a subtree keeps its internal layout when it
        // moves.
        for (UIView* ancestor = from; ancestor; ancestor = ancestor->m_superview) {
            auto constraints = ancestor->m_constraints;
            for (auto& constraint : constraints) {
                UIView* first = constraint->firstView();
                UIView* second = constraint->secondView();
                // isDescendantOfView counts the view itself. With a label inside a card inside a
                // page, moving the card drops the page's constraint on the label but keeps the
                // card's own constraint on it.
                if ((first && first->isDescendantOfView(&view)) || (second && second->isDescendantOfView(&view)))
                    constraint->setActive(false);
            }
        }
    }

    static void updateTraits(UIView& view, UIUserInterfaceStyle inherited)
    {
        // The view's own override wins, then its controller's, then the inherited style.
        // resolvedStyle must keep the same order, or the announced and the queried styles would
        // differ.
        UIUserInterfaceStyle style = inherited;
        UIViewController* controller = view.m_viewController;
        if (view.m_overrideStyle != UIUserInterfaceStyle::unspecified)
            style = view.m_overrideStyle;
        else if (controller && controller->overrideUserInterfaceStyle() != UIUserInterfaceStyle::unspecified)
            style = controller->overrideUserInterfaceStyle();

        if (!view.m_announcedStyle || *view.m_announcedStyle != style) {
            auto previousStyle = view.m_announcedStyle;
            view.m_announcedStyle = style;
            view.applyBackgroundColorToLayer();
            if (controller)
                controller->announceTraitsIfChanged(style);
            // A view that has announced nothing yet only records its style and colours its layer.
            // The change callback needs a previous style, so it starts with the second one, for
            // example dark to light.
            if (previousStyle) {
                auto previous = UITraitCollection::traitCollectionWithUserInterfaceStyle(*previousStyle);
                UITraitCollectionScope traits(UITraitCollection::traitCollectionWithUserInterfaceStyle(style));
                UIViewController::sendTraitCollectionDidChange(&view, previous.get());
                view.setNeedsDisplay();
            }
        } else if (controller) {
            controller->announceTraitsIfChanged(style);
        }
        // The walk goes on below an unchanged view too, since each subview compares against its
        // own announced style.
        auto subviews = view.m_subviews;
        for (auto& subview : subviews)
            updateTraits(*subview, style);
    }
};

// --- Queries -----------------------------------------------------------------------------------

Ref<UIView> UIView::superview() const
{
    return ref(m_superview);
}

UIWindow* UIView::windowPointer() const
{
    const UIView* root = this;
    // Only the root of the tree can supply the window, so a view in a detached tree gets null and
    // a window gets itself.
    while (root->m_superview)
        root = root->m_superview;
    return dynamic_cast<UIWindow*>(const_cast<UIView*>(root));
}

Ref<UIWindow> UIView::window() const
{
    return ref(windowPointer());
}

bool UIView::isDescendantOfView(const UIView* view) const
{
    if (!view)
        return false;
    for (const UIView* candidate = this; candidate; candidate = candidate->m_superview) {
        if (candidate == view)
            return true;
    }
    return false;
}

// --- Changes -----------------------------------------------------------------------------------

void UIView::addSubview(const Ref<UIView>& view)
{
    attachSubview(view, static_cast<long>(m_subviews.size()));
}

void UIView::insertSubview(const Ref<UIView>& view, long atIndex)
{
    // For a view that is already a subview, the index counts positions after it has been taken
    // out: with [A, B, C], inserting A at 1 gives [B, A, C].
    attachSubview(view, atIndex);
}

void UIView::insertSubviewBelowSubview(const Ref<UIView>& view, const Ref<UIView>& siblingSubview)
{
    auto it = std::find(m_subviews.begin(), m_subviews.end(), siblingSubview);
    if (it == m_subviews.end() || !siblingSubview) {
        addSubview(view);
        return;
    }
    long index = it - m_subviews.begin();
    // Moving a view that sits below the sibling shifts the sibling down by one.
    if (view && view->m_superview == this) {
        // With [A, B, C], putting A below C starts from index 2 and drops to 1, because C moves to
        // 1 once A is erased; the result is [B, A, C].
        auto own = std::find(m_subviews.begin(), m_subviews.end(), view) - m_subviews.begin();
        if (own < index)
            --index;
    }
    attachSubview(view, index);
}

void UIView::insertSubviewAboveSubview(const Ref<UIView>& view, const Ref<UIView>& siblingSubview)
{
    auto it = std::find(m_subviews.begin(), m_subviews.end(), siblingSubview);
    if (it == m_subviews.end() || !siblingSubview) {
        addSubview(view);
        return;
    }
    // If the view is its own sibling, index is own + 1 and the correction below brings it back to
    // own, so the order stays as it was.
    long index = it - m_subviews.begin() + 1;
    if (view && view->m_superview == this) {
        auto own = std::find(m_subviews.begin(), m_subviews.end(), view) - m_subviews.begin();
        if (own < index)
            --index;
    }
    attachSubview(view, index);
}

void UIView::attachSubview(const Ref<UIView>& view, long index)
{
    if (!view)
        return;
    // A cycle would leave the loops that climb m_superview without an end.
    if (view.get() == this || isDescendantOfView(view.get())) {
        UIKitPrivate::log("UIView: refusing to add " + view->description() + " inside itself");
        return;
    }
    Ref<UIView> keep = view;
    if (view->m_superview == this) {
        // Reordering among siblings: no hooks, constraints stay.
        auto it = std::find(m_subviews.begin(), m_subviews.end(), view);
        m_subviews.erase(it);
        // The list is one shorter after the erase. Bringing A to the front of [A, B, C] passes 3,
        // which is clamped to 2, the new end.
        index = std::clamp<long>(index, 0, static_cast<long>(m_subviews.size()));
        m_subviews.insert(m_subviews.begin() + index, view);
    } else {
        // Both windows are read before anything moves. A move within one window, or between two
        // trees without one, skips the window hooks.
        UIWindow* newWindow = windowPointer();
        UIWindow* oldWindow = view->windowPointer();
        view->willMoveToSuperview(this);
        if (oldWindow != newWindow)
            UIViewHierarchy::willMoveToWindow(*view, newWindow);
        if (UIView* old = view->m_superview) {
            old->willRemoveSubview(view.get());
            old->m_subviews.erase(std::find(old->m_subviews.begin(), old->m_subviews.end(), view));
            UIViewHierarchy::dropConstraintsNaming(*view, old);
            old->setNeedsLayout();
        }
        // The hooks above may have changed this list since the caller chose the index, so it is
        // clamped against the present size.
        index = std::clamp<long>(index, 0, static_cast<long>(m_subviews.size()));
        m_subviews.insert(m_subviews.begin() + index, view);
        view->m_superview = this;
        if (oldWindow != newWindow)
            UIViewHierarchy::didMoveToWindow(*view);
        view->didMoveToSuperview();
        didAddSubview(view.get());
        view->updateTraitsIfNeeded();
        // A view without a tint of its own takes it from above, so a new superview can change it.
        if (view->m_tintColor == std::nullopt)
            view->tintChanged();
    }
    // The layer goes below the next sibling view's layer, or on top.
    size_t position = static_cast<size_t>(index);
    if (position + 1 < m_subviews.size())
        layer()->insertSublayerBelow(view->layer(), m_subviews[position + 1]->layer().get());
    else
        layer()->addSublayer(view->layer());
    setNeedsLayout();
    view->setNeedsLayout();
    UIKitPrivate::bumpLayoutGeneration();
    UIFrameLoop::setNeedsFrame();
}

void UIView::removeFromSuperview()
{
    detachFromSuperview(true);
}

void UIView::detachFromSuperview(bool)
{
    UIView* old = m_superview;
    if (!old)
        return;
    auto it = std::find_if(old->m_subviews.begin(), old->m_subviews.end(), [this](const Ref<UIView>& v) { return v.get() == this; });
    if (it == old->m_subviews.end())
        return;
    Ref<UIView> keep = *it; // the superview may hold the last reference
    UIWindow* oldWindow = windowPointer();
    willMoveToSuperview(nullptr);
    if (oldWindow)
        UIViewHierarchy::willMoveToWindow(*this, nullptr);
    old->willRemoveSubview(this);
    // Searches again instead of using the earlier iterator, which a hook that changed the list
    // would have invalidated.
    old->m_subviews.erase(std::find(old->m_subviews.begin(), old->m_subviews.end(), keep));
    if (m_layer)
        m_layer->removeFromSuperlayer();
    UIViewHierarchy::dropConstraintsNaming(*this, old);
    m_superview = nullptr;
    if (oldWindow)
        UIViewHierarchy::didMoveToWindow(*this);
    didMoveToSuperview();
    old->setNeedsLayout();
    // With no superview left, the inherited style is the device's. A view taken out of a dark
    // parent on a light device turns light here, unless it or its controller overrides the style.
    updateTraitsIfNeeded();
    UIKitPrivate::bumpLayoutGeneration();
    UIFrameLoop::setNeedsFrame();
}

void UIView::bringSubviewToFront(const Ref<UIView>& view)
{
    if (!view || view->m_superview != this)
        return;
    // Already in front: nothing moves, so nothing needs layout again.
    if (m_subviews.back() == view)
        return;
    attachSubview(view, static_cast<long>(m_subviews.size()));
}

void UIView::sendSubviewToBack(const Ref<UIView>& view)
{
    if (!view || view->m_superview != this)
        return;
    if (m_subviews.front() == view)
        return;
    // The view is not in front position 0 already, so there is another sibling, and attachSubview
    // places the layer just below that sibling's layer.
    attachSubview(view, 0);
}

// --- Traits ------------------------------------------------------------------------------------

UIUserInterfaceStyle UIView::resolvedStyle() const
{
    if (m_overrideStyle != UIUserInterfaceStyle::unspecified)
        return m_overrideStyle;
    if (m_viewController && m_viewController->overrideUserInterfaceStyle() != UIUserInterfaceStyle::unspecified)
        return m_viewController->overrideUserInterfaceStyle();
    if (m_superview)
        return m_superview->resolvedStyle();
    return UIScreen::mainScreen()->deviceUserInterfaceStyle();
}

Ref<UITraitCollection> UIView::traitCollection() const
{
    return UITraitCollection::traitCollectionWithUserInterfaceStyle(resolvedStyle());
}

void UIView::setOverrideUserInterfaceStyle(UIUserInterfaceStyle style)
{
    if (style == m_overrideStyle)
        return;
    m_overrideStyle = style;
    updateTraitsIfNeeded();
}

void UIView::updateTraitsIfNeeded()
{
    // The climb for the inherited style happens once, here; updateTraits then hands the result
    // down the subtree.
    UIUserInterfaceStyle inherited = m_superview ? m_superview->resolvedStyle() : UIScreen::mainScreen()->deviceUserInterfaceStyle();
    UIViewHierarchy::updateTraits(*this, inherited);
}
