#pragma once
// UIView: a rectangle in a tree of views, drawn by its layer.
//
// Model
//  - Every view has its CALayer; the layer is the truth for geometry and appearance. frame,
//    bounds, center, transform, alpha and hidden read and write the layer (center is the
//    layer's position, alpha its opacity). The layer is made on first use from layerClass(), so
//    a subclass that overrides layerClass() gets its own kind of layer - as long as nothing in
//    a base-class constructor touches the layer (UIView's own constructors do not).
//  - Coordinates are points. frame is in the superview's bounds space; bounds is the view's own
//    space (origin normally 0, 0). Changing frame moves center and resizes bounds; with a
//    non-identity transform frame is the bounding box of the transformed bounds, as on the
//    device.
//  - A superview owns its subviews (subviews(), back to front); a subview sees its superview
//    through a non-owning link that the superview clears when it lets the subview go or is
//    destroyed. superview() is null for a view that is not attached, and also while the
//    superview is still inside its constructor (not owned yet); the hierarchy itself works from
//    constructors.
//  - A subview's layer is a sublayer of its superview's layer, in the same order as the views;
//    layers added directly to a view's layer stay where they were put.
//  - Auto Layout: see NSLayoutConstraint.h. translatesAutoresizingMaskIntoConstraints (true by
//    default) means the frame places the view; switched off, its constraints do. The layout
//    pass (layoutIfNeeded, or the frame loop before the main loop waits) solves the constraints
//    of the tree and then runs layoutSubviews top-down on every view that needs layout.
//  - Animation blocks (UIView::animateWithDuration...): inside the block, changes of frame,
//    bounds, center, transform, alpha and backgroundColor become layer animations on the
//    process clock; the completion runs once on the main loop with finished = true at the end,
//    or false when one of its animations was interrupted (replaced by another animation of the
//    same property, or the property set again outside an animation block). Without
//    UIViewAnimationOptionBeginFromCurrentState an animation starts from the old model value;
//    with it, from what is shown now. Animating views take no touches unless the block allows
//    user interaction. Curves: ease-in-out (default), ease-in, ease-out, linear; the spring
//    variant takes the device's damping ratio and initial velocity.
//
// Main thread only.
#include <CoreGraphics/CGAffineTransform.h>
#include <CoreGraphics/CGGeometry.h>
#include <QuartzCore/CALayer.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIGeometry.h>
#include <UIKit/UIResponder.h>
#include <UIKit/UITraitCollection.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class UIWindow;
class UIViewController;
class UIGestureRecognizer;
class UIInteraction;
class NSLayoutConstraint;
class NSLayoutXAxisAnchor;
class NSLayoutYAxisAnchor;
class NSLayoutDimension;
struct UILayoutItemHandle;

enum class UIViewContentMode : long {
    scaleToFill = 0,
    scaleAspectFit = 1,
    scaleAspectFill = 2,
    redraw = 3,
    center = 4,
    top = 5,
    bottom = 6,
    left = 7,
    right = 8,
    topLeft = 9,
    topRight = 10,
    bottomLeft = 11,
    bottomRight = 12,
};

enum class UISemanticContentAttribute : long {
    unspecified = 0,
    playback = 1,
    spatial = 2,
    forceLeftToRight = 3,
    forceRightToLeft = 4,
};

enum class UIUserInterfaceLayoutDirection : long {
    leftToRight = 0,
    rightToLeft = 1,
};

using UIViewAutoresizing = unsigned long;
inline constexpr UIViewAutoresizing UIViewAutoresizingNone = 0;
inline constexpr UIViewAutoresizing UIViewAutoresizingFlexibleLeftMargin = 1 << 0;
inline constexpr UIViewAutoresizing UIViewAutoresizingFlexibleWidth = 1 << 1;
inline constexpr UIViewAutoresizing UIViewAutoresizingFlexibleRightMargin = 1 << 2;
inline constexpr UIViewAutoresizing UIViewAutoresizingFlexibleTopMargin = 1 << 3;
inline constexpr UIViewAutoresizing UIViewAutoresizingFlexibleHeight = 1 << 4;
inline constexpr UIViewAutoresizing UIViewAutoresizingFlexibleBottomMargin = 1 << 5;

using UIViewAnimationOptions = unsigned long;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionLayoutSubviews = 1 << 0;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionAllowUserInteraction = 1 << 1;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionBeginFromCurrentState = 1 << 2;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionCurveEaseInOut = 0 << 16;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionCurveEaseIn = 1 << 16;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionCurveEaseOut = 2 << 16;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionCurveLinear = 3 << 16;

// What intrinsicContentSize answers for an axis without a natural size.
inline constexpr CGFloat UIViewNoIntrinsicMetric = -1;

// A space points can be converted through: views (and the screen, whose space is the
// window's).
class UICoordinateSpace {
public:
    virtual ~UICoordinateSpace() = default;
    virtual CGRect coordinateSpaceBounds() const = 0;
    // The point given in this space, in the space of the root of the tree (a window's space
    // for anything on screen), and back.
    virtual CGPoint convertPointToRootSpace(CGPoint point) const = 0;
    virtual CGPoint convertPointFromRootSpace(CGPoint point) const = 0;
};

class UIView : public UIResponder, public UICoordinateSpace, public CALayerDelegate {
public:
    OBJC_CLASS_WITH_METHODS(UIView, UIResponder)

    UIView();
    explicit UIView(CGRect frame); // initWithFrame:
    ~UIView() override;

    // --- The layer ---------------------------------------------------------------------------
    // The runtime class of the layer this kind of view makes (CALayer by default).
    virtual Class layerClass() const;
    const Ref<CALayer>& layer() const;

    // --- Geometry (points; see the model above) ------------------------------------------------
    CGRect frame() const;
    void setFrame(CGRect frame);
    CGRect bounds() const;
    void setBounds(CGRect bounds);
    CGPoint center() const;
    void setCenter(CGPoint center);
    CGAffineTransform transform() const;
    void setTransform(const CGAffineTransform& transform);

    // --- Appearance ----------------------------------------------------------------------------
    CGFloat alpha() const;
    void setAlpha(CGFloat alpha);
    bool isHidden() const;
    void setHidden(bool hidden);
    // Absent: no background (clear). A dynamic colour is resolved by the view's traits into
    // the layer, again whenever the traits change.
    const std::optional<UIColor>& backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(std::optional<UIColor> color);
    // The view's own tint if it has one, else its superview's, else systemBlueColor.
    UIColor tintColor() const;
    void setTintColor(std::optional<UIColor> color);
    // Sent (virtual, then to the subviews that inherit the tint) when the effective tint changes.
    virtual void tintColorDidChange() { }
    bool clipsToBounds() const;
    void setClipsToBounds(bool clips);
    bool isOpaque() const { return m_opaque; }
    void setOpaque(bool opaque) { m_opaque = opaque; }
    UIViewContentMode contentMode() const { return m_contentMode; }
    virtual void setContentMode(UIViewContentMode mode);
    long tag() const { return m_tag; }
    void setTag(long tag) { m_tag = tag; }
    // Depth-first, this view first; null when no view of the subtree has the tag.
    Ref<UIView> viewWithTag(long tag) const;

    // --- Interaction -------------------------------------------------------------------------
    bool isUserInteractionEnabled() const { return m_userInteractionEnabled; }
    void setUserInteractionEnabled(bool enabled) { m_userInteractionEnabled = enabled; }
    bool isMultipleTouchEnabled() const { return m_multipleTouchEnabled; }
    void setMultipleTouchEnabled(bool enabled) { m_multipleTouchEnabled = enabled; }
    bool isExclusiveTouch() const { return m_exclusiveTouch; }
    void setExclusiveTouch(bool exclusive) { m_exclusiveTouch = exclusive; }
    // The deepest view under `point` (in this view's bounds space): null when this view is
    // hidden, has alpha < 0.01, has user interaction off, or the point is not inside it;
    // otherwise the subviews are asked from front to back, then this view answers itself.
    virtual Ref<UIView> hitTest(CGPoint point, const Ref<UIEvent>& event);
    // Half-open containment in bounds.
    virtual bool pointInside(CGPoint point, const Ref<UIEvent>& event);
    // Recognisers attached to this view, in the order added. The view owns them; the
    // recogniser's own link to the view is set by the recogniser class (see UIEventDispatch.h).
    const std::vector<Ref<UIGestureRecognizer>>& gestureRecognizers() const { return m_gestureRecognizers; }
    void addGestureRecognizer(const Ref<UIGestureRecognizer>& recognizer);
    void removeGestureRecognizer(const Ref<UIGestureRecognizer>& recognizer);

    // --- Interactions (UIInteraction.h) ----------------------------------------------------------
    // Interactions attached to this view, in the order added; the view owns them. Adding one
    // already here does nothing; removing one that is not here does nothing.
    const std::vector<Ref<UIInteraction>>& interactions() const { return m_interactions; }
    void addInteraction(const Ref<UIInteraction>& interaction);
    void removeInteraction(const Ref<UIInteraction>& interaction);

    // --- Editing (UIViewEditing.cpp) ----------------------------------------------------------
    // Makes the first responder resign when it is this view or inside it (the keyboard goes
    // down). With force false the responder may refuse; force true ends editing regardless.
    // True when nothing inside is editing any more.
    bool endEditing(bool force);

    // --- Hierarchy ---------------------------------------------------------------------------
    Ref<UIView> superview() const;
    // A borrow of the superview, also while the superview is being built.
    UIView* superviewPointer() const { return m_superview; }
    const std::vector<Ref<UIView>>& subviews() const { return m_subviews; }
    // The window at the root of this view's tree, or null (also for a window itself: a window
    // is its own window).
    Ref<UIWindow> window() const;
    UIWindow* windowPointer() const;
    bool isDescendantOfView(const UIView* view) const;

    // --- Converting between views (model geometry, transforms included) ------------------
    // A null view means the window's space (the root's, for a view not in a window). Views of
    // different trees are taken to share their roots' space.
    CGPoint convertPointToView(CGPoint point, const UIView* view) const;   // convertPoint:toView:
    CGPoint convertPointFromView(CGPoint point, const UIView* view) const; // convertPoint:fromView:
    CGRect convertRectToView(CGRect rect, const UIView* view) const;       // convertRect:toView:
    CGRect convertRectFromView(CGRect rect, const UIView* view) const;     // convertRect:fromView:
    CGPoint convertPointToCoordinateSpace(CGPoint point, const UICoordinateSpace& space) const;
    CGPoint convertPointFromCoordinateSpace(CGPoint point, const UICoordinateSpace& space) const;
    // UICoordinateSpace
    CGRect coordinateSpaceBounds() const override { return bounds(); }
    CGPoint convertPointToRootSpace(CGPoint point) const override;
    CGPoint convertPointFromRootSpace(CGPoint point) const override;

    // Adding a view that has another superview moves it. Adding a view to itself or to one
    // of its descendants is refused with a log line (it would make a cycle).
    void addSubview(const Ref<UIView>& view);
    // index is clamped to 0...subviews().size().
    void insertSubview(const Ref<UIView>& view, long atIndex);
    // A sibling that is not a subview of this view makes these add the view on top.
    void insertSubviewBelowSubview(const Ref<UIView>& view, const Ref<UIView>& siblingSubview);
    void insertSubviewAboveSubview(const Ref<UIView>& view, const Ref<UIView>& siblingSubview);
    void removeFromSuperview();
    void bringSubviewToFront(const Ref<UIView>& view);
    void sendSubviewToBack(const Ref<UIView>& view);

    // Hooks, in the order: willMoveToSuperview, willMoveToWindow, (move), didMoveToWindow,
    // didMoveToSuperview. The window hooks reach every view of the moved subtree.
    virtual void willMoveToSuperview(UIView* newSuperview) { }
    virtual void didMoveToSuperview() { }
    virtual void willMoveToWindow(UIWindow* newWindow) { }
    virtual void didMoveToWindow() { }
    virtual void didAddSubview(UIView* subview) { }
    virtual void willRemoveSubview(UIView* subview) { }

    // --- Layout ------------------------------------------------------------------------------
    // The default lays nothing out itself (constraints are applied by the layout pass before
    // it runs). Subclasses place their subviews here.
    virtual void layoutSubviews() { }
    void setNeedsLayout();
    bool needsLayout() const { return m_needsLayout; }
    // Solves the constraints of this view's tree if they changed, then lays out this view and
    // its subviews that need it, top-down.
    void layoutIfNeeded();
    virtual CGSize sizeThatFits(CGSize size) const;
    // Resizes bounds to sizeThatFits(current size), keeping center.
    void sizeToFit();
    // {UIViewNoIntrinsicMetric, UIViewNoIntrinsicMetric} by default.
    virtual CGSize intrinsicContentSize() const;
    void invalidateIntrinsicContentSize();
    bool autoresizesSubviews() const { return m_autoresizesSubviews; }
    void setAutoresizesSubviews(bool autoresizes) { m_autoresizesSubviews = autoresizes; }
    UIViewAutoresizing autoresizingMask() const { return m_autoresizingMask; }
    void setAutoresizingMask(UIViewAutoresizing mask) { m_autoresizingMask = mask; }

    // --- Auto Layout (see NSLayoutConstraint.h) ----------------------------------------------
    bool translatesAutoresizingMaskIntoConstraints() const { return m_translatesAutoresizingMask; }
    void setTranslatesAutoresizingMaskIntoConstraints(bool translates);
    // The constraints installed on this view, in the order installed.
    const std::vector<Ref<NSLayoutConstraint>>& constraints() const { return m_constraints; }
    // Installs (activates) the constraint on this view.
    void addConstraint(const Ref<NSLayoutConstraint>& constraint);
    void addConstraints(const std::vector<Ref<NSLayoutConstraint>>& constraints);
    // Uninstalls (deactivates) it; a constraint not installed here is left alone.
    void removeConstraint(const Ref<NSLayoutConstraint>& constraint);
    void removeConstraints(const std::vector<Ref<NSLayoutConstraint>>& constraints);
    Ref<NSLayoutXAxisAnchor> leadingAnchor() const;
    Ref<NSLayoutXAxisAnchor> trailingAnchor() const;
    Ref<NSLayoutXAxisAnchor> leftAnchor() const;
    Ref<NSLayoutXAxisAnchor> rightAnchor() const;
    Ref<NSLayoutXAxisAnchor> centerXAnchor() const;
    Ref<NSLayoutYAxisAnchor> topAnchor() const;
    Ref<NSLayoutYAxisAnchor> bottomAnchor() const;
    Ref<NSLayoutYAxisAnchor> centerYAnchor() const;
    Ref<NSLayoutDimension> widthAnchor() const;
    Ref<NSLayoutDimension> heightAnchor() const;

    // --- Safe area and margins -----------------------------------------------------------------
    // The part of the window's safe-area insets this view overlaps (zero off screen).
    UIEdgeInsets safeAreaInsets() const;
    virtual void safeAreaInsetsDidChange() { }
    UIEdgeInsets layoutMargins() const { return m_layoutMargins; }
    void setLayoutMargins(UIEdgeInsets margins);
    bool preservesSuperviewLayoutMargins() const { return m_preservesSuperviewLayoutMargins; }
    void setPreservesSuperviewLayoutMargins(bool preserves) { m_preservesSuperviewLayoutMargins = preserves; }
    bool insetsLayoutMarginsFromSafeArea() const { return m_insetsLayoutMarginsFromSafeArea; }
    void setInsetsLayoutMarginsFromSafeArea(bool insets) { m_insetsLayoutMarginsFromSafeArea = insets; }
    virtual void layoutMarginsDidChange() { }

    // --- Layout direction ----------------------------------------------------------------------
    UISemanticContentAttribute semanticContentAttribute() const { return m_semanticContentAttribute; }
    void setSemanticContentAttribute(UISemanticContentAttribute attribute);
    // forceRightToLeft / forceLeftToRight on this view win; otherwise inherited from the
    // superview; left-to-right at the root.
    UIUserInterfaceLayoutDirection effectiveUserInterfaceLayoutDirection() const;

    // --- Traits --------------------------------------------------------------------------------
    Ref<UITraitCollection> traitCollection() const;
    UIUserInterfaceStyle overrideUserInterfaceStyle() const { return m_overrideStyle; }
    void setOverrideUserInterfaceStyle(UIUserInterfaceStyle style);
    // Sent through the runtime ("traitCollectionDidChange:"); previous is null the first time.
    virtual void traitCollectionDidChange(UITraitCollection* previous) { }

    // --- Drawing -------------------------------------------------------------------------------
    // Marks the backing store stale; the next display pass calls drawRect: with the current
    // graphics context (UIGraphicsGetCurrentContext) set to a context of bounds size at the
    // screen scale, and puts the result into the layer's contents.
    void setNeedsDisplay();
    void setNeedsDisplayInRect(CGRect rect);
    virtual void drawRect(CGRect rect) { }
    // Whether drawRect: paints anything; a subclass that overrides drawRect: answers true so
    // that setNeedsDisplay makes a backing store for it.
    virtual bool drawsContent() const { return false; }
    // CALayerDelegate: a view that does not draw content leaves its layer's contents alone; one
    // that does gets drawRect: with the context made current.
    bool displayLayer(CALayer& layer) override;
    void drawLayerInContext(CALayer& layer, const CGContextRef& context) override;
    // drawViewHierarchyInRect:afterScreenUpdates: into the current graphics context, as
    // UIViewDrawHierarchyInRect (UIViewRendering.h) describes.
    bool drawViewHierarchyInRect(CGRect rect, bool afterScreenUpdates);

    // --- Animation (UIViewAnimation.cpp) ---------------------------------------------------
    using Animations = std::function<void()>;
    using Completion = std::function<void(bool finished)>;
    static void animateWithDuration(double duration, Animations animations);
    static void animateWithDuration(double duration, Animations animations, Completion completion);
    static void animateWithDuration(double duration, double delay, UIViewAnimationOptions options,
        Animations animations, Completion completion);
    static void animateWithDuration(double duration, double delay, CGFloat usingSpringWithDamping,
        CGFloat initialSpringVelocity, UIViewAnimationOptions options, Animations animations,
        Completion completion);
    static void performWithoutAnimation(const Animations& actions);
    static bool areAnimationsEnabled();
    static void setAnimationsEnabled(bool enabled);

    std::string description() const override;

    // Reserved for the framework (layout pass, controllers, windows).
    const std::shared_ptr<UILayoutItemHandle>& layoutItemHandle() const { return m_handle; }
    UIViewController* viewControllerPointer() const { return m_viewController; }
    void setViewControllerPointer(UIViewController* controller) { m_viewController = controller; }
    // Re-resolves traits through the subtree and sends traitCollectionDidChange: where they
    // changed.
    void updateTraitsIfNeeded();
    bool isAnimatingGeometry() const;

    // UIResponder
    Ref<UIResponder> nextResponder() const override;
    UIResponder* nextResponderPointer() const override;

protected:
    // Reset the layer-related state for subclasses that swap their layer's contents.
    void applyBackgroundColorToLayer();

private:
    friend class NSLayoutConstraint;
    friend struct UIViewLayoutPass;
    friend struct UIViewHierarchy;

    void attachSubview(const Ref<UIView>& view, long index);
    void detachFromSuperview(bool notify);
    void boundsSizeChanged(CGSize oldSize);
    void tintChanged();
    UIUserInterfaceStyle resolvedStyle() const;
    void markConstraintsDirty();
    void setLayerGeometry(const std::function<void(CALayer&)>& change);
    void ensureLayerDelegate() const;

    mutable Ref<CALayer> m_layer;
    mutable bool m_layerDelegateSet = false;
    CGRect m_initialFrame {};
    std::shared_ptr<UILayoutItemHandle> m_handle;

    UIView* m_superview = nullptr;
    std::vector<Ref<UIView>> m_subviews;
    UIViewController* m_viewController = nullptr;

    std::optional<UIColor> m_backgroundColor;
    std::optional<UIColor> m_tintColor;
    bool m_opaque = true;
    UIViewContentMode m_contentMode = UIViewContentMode::scaleToFill;
    long m_tag = 0;
    bool m_userInteractionEnabled = true;
    bool m_multipleTouchEnabled = false;
    bool m_exclusiveTouch = false;
    std::vector<Ref<UIGestureRecognizer>> m_gestureRecognizers;

    bool m_needsLayout = true;
    bool m_autoresizesSubviews = true;
    UIViewAutoresizing m_autoresizingMask = UIViewAutoresizingNone;
    bool m_translatesAutoresizingMask = true;
    std::vector<Ref<NSLayoutConstraint>> m_constraints;
    bool m_reportedAmbiguity = false;
    // Counts announced changes of this view's constraints or intrinsic size.
    std::uint64_t m_layoutInputs = 0;

    UIEdgeInsets m_layoutMargins { 8, 8, 8, 8 };
    bool m_preservesSuperviewLayoutMargins = false;
    bool m_insetsLayoutMarginsFromSafeArea = true;
    UISemanticContentAttribute m_semanticContentAttribute = UISemanticContentAttribute::unspecified;

    UIUserInterfaceStyle m_overrideStyle = UIUserInterfaceStyle::unspecified;
    // The style last announced to this view; nullopt until it was first resolved in a tree.
    std::optional<UIUserInterfaceStyle> m_announcedStyle;

    std::vector<Ref<UIInteraction>> m_interactions;
};

// The view that drew the layer, or null (the layer's delegate link).
UIView* UIViewForLayer(const CALayer* layer);
