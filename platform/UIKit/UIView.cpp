/*
 * Implements views on top of layers: geometry, opacity, visibility and the resolved background
 * live in a CALayer made on first use, while the view holds the tree, tint, margins and
 * interaction state. Geometry setters share one path that compares layer values before and after,
 * reports the changes for animation and asks for a frame. A changed size also requests layout and
 * resizes subviews, which can cascade down the tree. Tint and layout direction are looked up
 * through the superviews; hit testing goes down through the subviews, front to back.
 */
#include <UIKit/UIView.h>

#include <UIKit/NSLayoutAnchor.h>
#include <UIKit/NSLayoutConstraint.h>
#include <UIKit/UIEventDispatch.h>
#include <UIKit/UIFrameLoop.h>
#include <UIKit/UIInteraction.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UIViewController.h>
#include <UIKit/UIWindow.h>
#include <UIKit/private/UIGraphicsContextStack.h>
#include <UIKit/private/UIViewAnimationState.h>
#include <UIKit/private/UIViewLayoutPass.h>

#include <algorithm>
#include <cstdio>

void UIView::objcRegisterMethods(Class cls)
{
    // Registered under its selector so that the callback can be reached through the runtime.
    objc::addMember<&UIView::traitCollectionDidChange>(cls, "traitCollectionDidChange:");
}

UIView::UIView()
    : UIView(CGRectZero)
{
}

UIView::UIView(CGRect frame)
    : m_initialFrame(frame)
    , m_handle(std::make_shared<UILayoutItemHandle>())
{
    // The handle is shared and can outlive the view, for example in an interaction. The destructor
    // clears this pointer so that such holders find null.
    m_handle->view = this;
}

UIView::~UIView()
{
    m_handle->view = nullptr;
    // Subviews can outlive this view if someone else holds them, and their plain parent pointer
    // would then dangle.
    for (auto& subview : m_subviews)
        subview->m_superview = nullptr;
    // Reads the member, since layer() would create a layer for a view that never needed one.
    if (m_layer)
        m_layer->removeAllAnimations();
    UIKitPrivate::forgetView(*this);
    UIKitPrivate::forgetLayoutRoot(*this);
}

// --- The layer ---------------------------------------------------------------------------------

Class UIView::layerClass() const
{
    return CALayer::classObject();
}

const Ref<CALayer>& UIView::layer() const
{
    if (!m_layer) {
        Class cls = layerClass();
        m_layer = std::dynamic_pointer_cast<CALayer>(class_createInstance(cls));
        // Falls back to a plain layer when the class does not produce a CALayer, so layer() has
        // one to return in every case.
        if (!m_layer)
            m_layer = make<CALayer>();
        m_layer->setContentsScale(UIScreen::mainScreen()->scale());
        // The initial frame matters just until this point; from here on the layer holds the
        // geometry. It is set on the layer directly, so it is not reported as an animatable
        // change.
        m_layer->setFrame(m_initialFrame);
    }
    if (!m_layerDelegateSet)
        ensureLayerDelegate();
    return m_layer;
}

// The layer's delegate link is weak, so it can be set only once the view is owned.
void UIView::ensureLayerDelegate() const
{
    auto weak = weak_from_this();
    // During construction no shared pointer owns the view yet. Returning with the flag unset makes
    // the next layer() call try again.
    if (weak.expired())
        return;
    auto self = std::static_pointer_cast<UIView>(std::const_pointer_cast<NSObject>(weak.lock()));
    m_layer->setDelegate(std::static_pointer_cast<CALayerDelegate>(self));
    m_layerDelegateSet = true;
}

UIView* UIViewForLayer(const CALayer* layer)
{
    if (!layer)
        return nullptr;
    // Gives null for a layer whose delegate is missing or is not a view. The caller gets a plain
    // pointer and no ownership.
    return dynamic_cast<UIView*>(layer->delegate().get());
}

// --- Geometry ----------------------------------------------------------------------------------

CGRect UIView::frame() const
{
    return layer()->frame();
}

CGRect UIView::bounds() const
{
    return layer()->bounds();
}

CGPoint UIView::center() const
{
    return layer()->position();
}

CGAffineTransform UIView::transform() const
{
    return layer()->affineTransform();
}

// Runs a geometry change on the layer and reports each key path whose model value changed to
// the animation machinery.
void UIView::setLayerGeometry(const std::function<void(CALayer&)>& change)
{
    CALayer& layer = *this->layer();
    static const std::string keys[] = { "position", "bounds", "transform" };
    CAValue from[3];
    CAValue before[3];
    for (int i = 0; i < 3; ++i) {
        // `before` is the model value, used to detect a change; `from` is the value an animation
        // would start at. Both must be read before `change` runs.
        before[i] = layer.valueForKeyPath(keys[i]);
        from[i] = UIKitPrivate::animationFromValue(layer, keys[i]);
    }
    CGSize oldSize = layer.bounds().size;
    change(layer);
    bool changed = false;
    for (int i = 0; i < 3; ++i) {
        CAValue after = layer.valueForKeyPath(keys[i]);
        // One setter can alter several keys. With the default centre anchor and no transform,
        // moving a 100 × 50 frame from x = 0 to x = 20 takes the position from (50, 25) to (70,
        // 25) and leaves the bounds alone, so only the position is reported.
        if (after == before[i])
            continue;
        changed = true;
        UIKitPrivate::modelDidChange(*this, layer, keys[i], from[i], after);
    }
    // Setting the same geometry again ends here, without layout or a new frame.
    if (!changed)
        return;
    // Geometry set while a layout is being applied must not advance the generation; changes from
    // elsewhere do.
    if (!UIKitPrivate::applyingLayout())
        UIKitPrivate::bumpLayoutGeneration();
    // Only the size counts: a move, or a new bounds origin, does not lay out or autoresize the
    // subviews.
    if (!(layer.bounds().size == oldSize))
        boundsSizeChanged(oldSize);
    UIFrameLoop::setNeedsFrame();
}

void UIView::setFrame(CGRect frame)
{
    setLayerGeometry([&](CALayer& layer) { layer.setFrame(frame); });
}

void UIView::setBounds(CGRect bounds)
{
    setLayerGeometry([&](CALayer& layer) { layer.setBounds(bounds); });
}

void UIView::setCenter(CGPoint center)
{
    setLayerGeometry([&](CALayer& layer) { layer.setPosition(center); });
}

void UIView::setTransform(const CGAffineTransform& transform)
{
    setLayerGeometry([&](CALayer& layer) { layer.setAffineTransform(transform); });
}

// A new size lays the view out again and moves autoresizing subviews.
void UIView::boundsSizeChanged(CGSize oldSize)
{
    setNeedsLayout();
    if (m_layer && m_layer->needsDisplayOnBoundsChange())
        setNeedsDisplay();
    if (!m_autoresizesSubviews)
        return;
    CGSize newSize = bounds().size;
    double dw = newSize.width - oldSize.width;
    double dh = newSize.height - oldSize.height;
    for (auto& subview : m_subviews) {
        UIViewAutoresizing mask = subview->m_autoresizingMask;
        // Subviews that do not translate their mask are left alone, whatever the mask says.
        if (mask == UIViewAutoresizingNone || !subview->m_translatesAutoresizingMask)
            continue;
        CGRect f = subview->frame();
        // Share the change among the flexible parts in proportion to their sizes, as the
        // device does; a single flexible part takes all of it.
        auto distribute = [](double delta, double lead, double size, double trail, bool flexLead, bool flexSize, bool flexTrail,
                              double& newLead, double& newSize) {
            // Example: in a parent 100 wide, a subview has x = 10, width 60 and a right margin of
            // 30, with width and right margin flexible. If the parent grows by 45, the total is
            // 90, the width gains 45 × 60 / 90 = 30, and the margin gets the other 15.
            double total = (flexLead ? lead : 0) + (flexSize ? size : 0) + (flexTrail ? trail : 0);
            int count = int(flexLead) + int(flexSize) + int(flexTrail);
            newLead = lead;
            newSize = size;
            if (count == 0)
                return;
            // If the flexible parts add up to nothing, as in a parent that had zero size, there
            // are no proportions to follow and the change is split evenly: 90 over three parts is
            // 30 each.
            auto share = [&](double part) { return total > 0 ? delta * part / total : delta / count; };
            if (flexLead)
                newLead += share(lead);
            // The trailing part's share is not stored; it is whatever remains once the origin and
            // size are set.
            if (flexSize)
                newSize += share(size);
        };
        double x, w, y, h;
        // The trailing margin is measured against the old size, because the subview's frame still
        // belongs to it.
        distribute(dw, f.origin.x, f.size.width, oldSize.width - f.origin.x - f.size.width,
            mask & UIViewAutoresizingFlexibleLeftMargin, mask & UIViewAutoresizingFlexibleWidth,
            mask & UIViewAutoresizingFlexibleRightMargin, x, w);
        distribute(dh, f.origin.y, f.size.height, oldSize.height - f.origin.y - f.size.height,
            mask & UIViewAutoresizingFlexibleTopMargin, mask & UIViewAutoresizingFlexibleHeight,
            mask & UIViewAutoresizingFlexibleBottomMargin, y, h);
        // Shrinking can take a size below zero, hence the clamp. setFrame() runs the same path for
        // the subview, so a changed size carries on to its own subviews.
        subview->setFrame({ { x, y }, { std::max(0.0, w), std::max(0.0, h) } });
    }
}

// --- Appearance --------------------------------------------------------------------------------

CGFloat UIView::alpha() const
{
    return layer()->opacity();
}

void UIView::setAlpha(CGFloat alpha)
{
    CALayer& layer = *this->layer();
    // The layer keeps a float, so the value is narrowed before comparing. As a double, 0.1 would
    // not equal the stored 0.1f, and setting the same alpha again would look like a change.
    float value = static_cast<float>(alpha);
    if (layer.opacity() == value)
        return;
    CAValue from = UIKitPrivate::animationFromValue(layer, "opacity");
    layer.setOpacity(value);
    UIKitPrivate::modelDidChange(*this, layer, "opacity", from, layer.valueForKeyPath("opacity"));
    UIFrameLoop::setNeedsFrame();
}

bool UIView::isHidden() const
{
    return layer()->isHidden();
}

void UIView::setHidden(bool hidden)
{
    if (layer()->isHidden() == hidden)
        return;
    layer()->setHidden(hidden);
    UIFrameLoop::setNeedsFrame();
}

void UIView::setBackgroundColor(std::optional<UIColor> color)
{
    CALayer& layer = *this->layer();
    // The animation's starting value has to be read before the layer gets its new colour.
    CAValue from = UIKitPrivate::animationFromValue(layer, "backgroundColor");
    CGColor before = layer.backgroundColor();
    m_backgroundColor = std::move(color);
    applyBackgroundColorToLayer();
    // Compares resolved colours: two different dynamic colours that look the same in the current
    // style are no visible change. The unresolved colour is kept in the member, so it can be
    // resolved again for another style.
    if (!(layer.backgroundColor() == before))
        UIKitPrivate::modelDidChange(*this, layer, "backgroundColor", from, layer.valueForKeyPath("backgroundColor"));
    UIFrameLoop::setNeedsFrame();
}

void UIView::applyBackgroundColorToLayer()
{
    // No background colour means clear, and a dynamic colour is resolved by this view's own style.
    CGColor color = m_backgroundColor ? m_backgroundColor->resolvedCGColor(resolvedStyle()) : CGColorGetConstantClear();
    layer()->setBackgroundColor(color);
}

UIColor UIView::tintColor() const
{
    // The nearest view with a tint of its own wins, starting with this one.
    for (const UIView* view = this; view; view = view->m_superview) {
        if (view->m_tintColor)
            return *view->m_tintColor;
    }
    return UIColor::systemBlueColor();
}

void UIView::setTintColor(std::optional<UIColor> color)
{
    if (m_tintColor == color)
        return;
    m_tintColor = std::move(color);
    tintChanged();
}

void UIView::tintChanged()
{
    tintColorDidChange();
    // Iterates over a copy, since a tintColorDidChange() override may add or remove subviews. It
    // is taken after this view's own callback, so subviews added there are included.
    auto subviews = m_subviews;
    for (auto& subview : subviews) {
        // A subview with its own tint inherits nothing from here, so its whole branch is skipped.
        if (!subview->m_tintColor)
            subview->tintChanged();
    }
}

bool UIView::clipsToBounds() const
{
    return layer()->masksToBounds();
}

void UIView::setClipsToBounds(bool clips)
{
    layer()->setMasksToBounds(clips);
    UIFrameLoop::setNeedsFrame();
}

void UIView::setContentMode(UIViewContentMode mode)
{
    m_contentMode = mode;
}

Ref<UIView> UIView::viewWithTag(long tag) const
{
    // Searches depth first: this view, then each subview's whole branch in order, so with
    // duplicate tags the first one met is returned.
    if (m_tag == tag)
        return ref(const_cast<UIView*>(this));
    for (auto& subview : m_subviews) {
        if (auto found = subview->viewWithTag(tag))
            return found;
    }
    return nullptr;
}

// --- Interaction -------------------------------------------------------------------------------

Ref<UIView> UIView::hitTest(CGPoint point, const Ref<UIEvent>& event)
{
    // The device compares the layer's float opacity: an alpha of exactly 0.01 still hits.
    if (isHidden() || static_cast<float>(alpha()) < 0.01f || !m_userInteractionEnabled || UIKitPrivate::viewHasBlockingAnimations(*this))
        return nullptr;
    // This check comes before the subviews, so the part of a subview that sticks out of this
    // view's bounds cannot be hit unless pointInside() is overridden.
    if (!pointInside(point, event))
        return nullptr;
    auto subviews = m_subviews;
    // Later subviews lie in front of earlier ones, so the search runs backwards and the frontmost
    // hit wins.
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it) {
        CGPoint local = (*it)->convertPointFromView(point, this);
        if (auto hit = (*it)->hitTest(local, event))
            return hit;
    }
    return ref(this);
}

bool UIView::pointInside(CGPoint point, const Ref<UIEvent>&)
{
    return CGRectContainsPoint(bounds(), point);
}

void UIView::addGestureRecognizer(const Ref<UIGestureRecognizer>& recognizer)
{
    if (!recognizer)
        return;
    if (std::find(m_gestureRecognizers.begin(), m_gestureRecognizers.end(), recognizer) == m_gestureRecognizers.end())
        m_gestureRecognizers.push_back(recognizer);
    UIEventDispatchDidAddGestureRecognizer(*this, recognizer);
}

void UIView::removeGestureRecognizer(const Ref<UIGestureRecognizer>& recognizer)
{
    auto it = std::find(m_gestureRecognizers.begin(), m_gestureRecognizers.end(), recognizer);
    if (it == m_gestureRecognizers.end())
        return;
    // A reference of its own keeps the recogniser alive until the dispatcher has been told, even
    // if the list held the last one or the argument refers to the erased element.
    auto keep = *it;
    m_gestureRecognizers.erase(it);
    UIEventDispatchDidRemoveGestureRecognizer(*this, keep);
}

// --- Interactions ------------------------------------------------------------------------------

void UIView::addInteraction(const Ref<UIInteraction>& interaction)
{
    if (!interaction || interaction->viewPointer() == this)
        return;
    // An interaction belongs to one view at a time, so it leaves the old one first and gets that
    // view's removal callbacks before the callbacks for this one.
    if (UIView* previous = interaction->viewPointer())
        previous->removeInteraction(interaction);
    interaction->willMoveToView(this);
    m_interactions.push_back(interaction);
    // The link is switched between the two callbacks, so willMoveToView() still runs with the old
    // one and didMoveToView() with the new one. removeInteraction() keeps the same order.
    interaction->setViewHandle(m_handle);
    interaction->didMoveToView(this);
}

void UIView::removeInteraction(const Ref<UIInteraction>& interaction)
{
    auto it = std::find(m_interactions.begin(), m_interactions.end(), interaction);
    if (it == m_interactions.end())
        return;
    // Holds the interaction through the erase and the callback after it, in case the list had the
    // last reference.
    auto keep = *it;
    keep->willMoveToView(nullptr);
    m_interactions.erase(it);
    keep->setViewHandle(nullptr);
    keep->didMoveToView(nullptr);
}

// --- Converting --------------------------------------------------------------------------------

CGPoint UIView::convertPointToView(CGPoint point, const UIView* view) const
{
    // A null view is passed on as a null layer, which stands for the root space; the root space
    // methods below rely on this.
    return layer()->convertPointToLayer(point, view ? view->layer().get() : nullptr);
}

CGPoint UIView::convertPointFromView(CGPoint point, const UIView* view) const
{
    return layer()->convertPointFromLayer(point, view ? view->layer().get() : nullptr);
}

CGRect UIView::convertRectToView(CGRect rect, const UIView* view) const
{
    return layer()->convertRectToLayer(rect, view ? view->layer().get() : nullptr);
}

CGRect UIView::convertRectFromView(CGRect rect, const UIView* view) const
{
    return layer()->convertRectFromLayer(rect, view ? view->layer().get() : nullptr);
}

CGPoint UIView::convertPointToRootSpace(CGPoint point) const
{
    return convertPointToView(point, nullptr);
}

CGPoint UIView::convertPointFromRootSpace(CGPoint point) const
{
    return convertPointFromView(point, nullptr);
}

CGPoint UIView::convertPointToCoordinateSpace(CGPoint point, const UICoordinateSpace& space) const
{
    // The root space is the common ground: the point goes up from this view into it, then down
    // into the other space.
    return space.convertPointFromRootSpace(convertPointToRootSpace(point));
}

CGPoint UIView::convertPointFromCoordinateSpace(CGPoint point, const UICoordinateSpace& space) const
{
    return convertPointFromRootSpace(space.convertPointToRootSpace(point));
}

// --- Safe area, margins, direction -------------------------------------------------------------

UIEdgeInsets UIView::safeAreaInsets() const
{
    UIWindow* window = windowPointer();
    if (!window)
        return UIEdgeInsetsZero;
    UIEdgeInsets insets = window->windowSafeAreaInsets();
    if (window == this)
        return insets;
    // The view gets only as much of each window inset as it overlaps. In a window 800 high with
    // insets of 50 at the top and 30 at the bottom, a view from y = 20 to 790 gets 50 - 20 = 30
    // and 790 - (800 - 30) = 20. A view starting at y = 100 gives -50 at the top, which the clamp
    // turns into 0.
    CGRect inWindow = convertRectToView(bounds(), window);
    CGRect windowBounds = window->bounds();
    auto clamp = [](double value) { return std::max(0.0, value); };
    return {
        clamp(insets.top - (CGRectGetMinY(inWindow) - CGRectGetMinY(windowBounds))),
        clamp(insets.left - (CGRectGetMinX(inWindow) - CGRectGetMinX(windowBounds))),
        clamp(CGRectGetMaxY(inWindow) - (CGRectGetMaxY(windowBounds) - insets.bottom)),
        clamp(CGRectGetMaxX(inWindow) - (CGRectGetMaxX(windowBounds) - insets.right)),
    };
}

void UIView::setLayoutMargins(UIEdgeInsets margins)
{
    if (m_layoutMargins == margins)
        return;
    m_layoutMargins = margins;
    layoutMarginsDidChange();
    setNeedsLayout();
}

void UIView::setSemanticContentAttribute(UISemanticContentAttribute attribute)
{
    if (attribute == m_semanticContentAttribute)
        return;
    m_semanticContentAttribute = attribute;
    // Leading and trailing edges depend on the direction, so the constraints have to be worked out
    // again.
    markConstraintsDirty();
}

UIUserInterfaceLayoutDirection UIView::effectiveUserInterfaceLayoutDirection() const
{
    // The nearest view that forces a direction decides, starting with this one. Other attributes
    // are passed over, and left to right is the default.
    for (const UIView* view = this; view; view = view->m_superview) {
        if (view->m_semanticContentAttribute == UISemanticContentAttribute::forceRightToLeft)
            return UIUserInterfaceLayoutDirection::rightToLeft;
        if (view->m_semanticContentAttribute == UISemanticContentAttribute::forceLeftToRight)
            return UIUserInterfaceLayoutDirection::leftToRight;
    }
    return UIUserInterfaceLayoutDirection::leftToRight;
}

// --- Drawing -----------------------------------------------------------------------------------

void UIView::setNeedsDisplay()
{
    layer()->setNeedsDisplay();
    UIFrameLoop::setNeedsFrame();
}

void UIView::setNeedsDisplayInRect(CGRect)
{
    // The rectangle is ignored; the whole view is redrawn.
    setNeedsDisplay();
}

bool UIView::displayLayer(CALayer&)
{
    // Views that paint nothing keep whatever contents their layer was given.
    return !drawsContent();
}

void UIView::drawLayerInContext(CALayer&, const CGContextRef& context)
{
    // Dynamic colours used in drawRect() must resolve by this view's traits. The scope lasts until
    // the method returns and then restores the earlier ones.
    UITraitCollectionScope traits(traitCollection());
    // Makes `context` the current one for drawRect(); each push needs its matching pop, or later
    // drawing would land in the wrong context.
    UIKitPrivate::pushGraphicsContext(context);
    drawRect(bounds());
    UIKitPrivate::popGraphicsContext();
}

// --- Responder chain, description --------------------------------------------------------------

UIResponder* UIView::nextResponderPointer() const
{
    // A view that has a controller passes events to it before its superview. With neither, the
    // result is null and the chain ends.
    if (m_viewController)
        return m_viewController;
    return m_superview;
}

Ref<UIResponder> UIView::nextResponder() const
{
    return ref(nextResponderPointer());
}

bool UIView::isAnimatingGeometry() const
{
    return m_layer && m_layer->hasAnimations();
}

std::string UIView::description() const
{
    // Describing a view must not create its layer, so the initial frame stands in until there is
    // one. An overlong class name is cut off at the buffer's size.
    CGRect f = m_layer ? m_layer->frame() : m_initialFrame;
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, "<%s: %p; frame = (%g %g; %g %g)>", className().c_str(), static_cast<const void*>(this),
        f.origin.x, f.origin.y, f.size.width, f.size.height);
    return buffer;
}
