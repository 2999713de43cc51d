#pragma once
// CALayer: the unit of the layer tree, which is the truth of what is on screen.
//
// Geometry (points; top-left origin, y down, as UIKit's layers on the device):
//  - bounds: the layer's own coordinate space; its origin is what the layer's (0, 0) means for
//    sublayers (scrolling moves it).
//  - position: where the anchor point sits, in the superlayer's bounds space.
//  - anchorPoint: in unit coordinates of the bounds (0.5, 0.5 = the centre); the point the
//    transform turns and scales about.
//  - transform: applied about the anchor point. A point p of the bounds space maps to the
//    superlayer's space as position + T(p − (bounds.origin + anchorPoint · bounds.size)).
//  - frame (derived): the bounding box of the transformed bounds in the superlayer. Setting it
//    sets position to the frame's anchor point and, with the identity transform, bounds.size to
//    its size; with another transform bounds.size becomes the size whose transformed bounding
//    box is the frame's size (frame size / scale for a scale), and stays unchanged when the
//    transform cannot say (singular).
//  - zPosition orders siblings (lower first; ties keep sublayer order); it does not move them.
//
// Tree: a layer owns its sublayers (drawn in order, later on top) and its mask; the superlayer
// link is weak. Adding a layer that has a superlayer moves it. Adding a layer to itself or to
// one of its descendants is refused (nothing happens). Sublayers can only be added to a layer
// that is owned (made with make<>).
//
// Drawing: contents (an image) is shown in the bounds by contentsGravity, taking contentsScale
// pixels per point and the part contentsRect selects. setNeedsDisplay marks the layer;
// displayIfNeeded (UIKit calls it before rendering) runs display(): the delegate's displayLayer
// if it has one, otherwise a bitmap the size of the bounds times contentsScale is drawn by
// drawInContext (default: the delegate's drawLayerInContext) and becomes the contents.
//
// Backdrop blur: a layer with backdropBlurRadius above 0 shows, beneath its own background,
// what lies behind it inside its bounds, blurred (a Gaussian of that radius in points, computed
// on a downsampled copy) and then covered by backdropTintColor, clipped by its corner radius.
//
// Animations: see CAAnimation.h. presentationLayer() is a copy of the layer's own properties
// (not its sublayers) with the animations applied at Clock::now(); a layer without animations
// presents its model values.
//
// Implicit animations are left out: changing a property never animates by itself.
//
// Changes: every setter of a property that can alter what is drawn, every change of the tree
// (a layer inserted or removed, a mask set) and every animation added or removed gives the
// layer a fresh changeStamp() and tells CALayerChanges, the one path by which a change asks for
// a frame. Presentation copies never report. setNeedsDisplay and setNeedsLayout ask for a frame
// without changing the stamp (what they lead to changes it).
//
// Threads: the tree is changed on the main thread; the renderer may read it on another thread
// while the main thread waits (export), never while it is being changed.
#include <CoreGraphics/CGColor.h>
#include <CoreGraphics/CGContext.h>
#include <CoreGraphics/CGGeometry.h>
#include <CoreGraphics/CGImage.h>
#include <CoreGraphics/CGPath.h>
#include <Dispatch/MainLoop.h>
#include <ObjC/NSObject.h>
#include <QuartzCore/CAAnimation.h>
#include <QuartzCore/CALayerChanges.h>
#include <QuartzCore/CATransform3D.h>
#include <QuartzCore/CAValue.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CALayer;
struct CALayerPlacedContents;

enum class CALayerCornerCurve { circular, continuous };
inline constexpr CALayerCornerCurve kCACornerCurveCircular = CALayerCornerCurve::circular;
inline constexpr CALayerCornerCurve kCACornerCurveContinuous = CALayerCornerCurve::continuous;

// Placement of contents in the bounds; "top" is the top edge on screen.
enum class CALayerContentsGravity {
    center,
    top,
    bottom,
    left,
    right,
    topLeft,
    topRight,
    bottomLeft,
    bottomRight,
    resize,           // fill the bounds, distorting
    resizeAspect,     // fit inside, keeping the aspect ratio
    resizeAspectFill, // cover the bounds, keeping the aspect ratio (the overflow shows unless masked)
};

// How the contents image is turned before it is placed, in UIImageOrientation's numbering:
// up 0, down 1 (180°), left 2 (90° anticlockwise), right 3 (90° clockwise), and the mirrored
// forms 4..7. UIImage's orientation tag passes through here so the bits never change.
enum class CALayerContentsOrientation { up = 0, down, left, right, upMirrored, downMirrored, leftMirrored, rightMirrored };

class CALayerDelegate {
public:
    virtual ~CALayerDelegate() = default;
    // Return true when the delegate set the layer's contents itself (displayLayer:); false
    // makes the layer draw through drawLayerInContext instead.
    virtual bool displayLayer(CALayer& layer) { return false; }
    // Draws the backing store; the context is in the layer's bounds space, in points.
    virtual void drawLayerInContext(CALayer& layer, const CGContextRef& context) { }
    virtual void layoutSublayersOfLayer(CALayer& layer) { }
};

class CALayer : public NSObject {
public:
    OBJC_CLASS(CALayer, NSObject)
    static Ref<CALayer> layer() { return make<CALayer>(); }
    CALayer();
    ~CALayer() override;

    // --- Geometry ---
    CGRect bounds() const { return m_p.bounds; }
    void setBounds(const CGRect& bounds);
    CGPoint position() const { return m_p.position; }
    void setPosition(const CGPoint& position) { m_p.position = position; changed(); }
    CGPoint anchorPoint() const { return m_p.anchorPoint; }
    void setAnchorPoint(const CGPoint& anchorPoint) { m_p.anchorPoint = anchorPoint; changed(); }
    CGFloat zPosition() const { return m_p.zPosition; }
    void setZPosition(CGFloat z) { m_p.zPosition = z; changed(); }
    const CATransform3D& transform() const { return m_p.transform; }
    void setTransform(const CATransform3D& transform) { m_p.transform = transform; changed(); }
    CGAffineTransform affineTransform() const { return CATransform3DGetAffineTransform(m_p.transform); }
    void setAffineTransform(const CGAffineTransform& t) { m_p.transform = CATransform3DMakeAffineTransform(t); changed(); }
    CGRect frame() const;
    void setFrame(const CGRect& frame);

    // The map from this layer's bounds space to its superlayer's bounds space.
    CGAffineTransform transformToSuperlayer() const;
    // Between two layers of one tree; a null layer means the root's space. Layers of different
    // trees are taken to share their roots' space.
    CGPoint convertPointToLayer(const CGPoint& point, const CALayer* layer) const;
    CGPoint convertPointFromLayer(const CGPoint& point, const CALayer* layer) const;
    CGRect convertRectToLayer(const CGRect& rect, const CALayer* layer) const;
    CGRect convertRectFromLayer(const CGRect& rect, const CALayer* layer) const;
    // `point` in this layer's bounds space.
    virtual bool containsPoint(const CGPoint& point) const;
    // `point` in the superlayer's space: the deepest visible layer containing it (topmost
    // first), or null.
    Ref<CALayer> hitTest(const CGPoint& point);

    // --- Appearance ---
    bool isHidden() const { return m_p.hidden; }
    void setHidden(bool hidden) { m_p.hidden = hidden; changed(); }
    float opacity() const { return m_p.opacity; }
    void setOpacity(float opacity) { m_p.opacity = opacity; changed(); }
    bool masksToBounds() const { return m_p.masksToBounds; }
    void setMasksToBounds(bool masks) { m_p.masksToBounds = masks; changed(); }
    const CGColor& backgroundColor() const { return m_p.backgroundColor; }
    void setBackgroundColor(const CGColor& color) { m_p.backgroundColor = color; changed(); }
    CGFloat cornerRadius() const { return m_p.cornerRadius; }
    void setCornerRadius(CGFloat radius) { m_p.cornerRadius = radius; changed(); }
    CALayerCornerCurve cornerCurve() const { return m_p.cornerCurve; }
    void setCornerCurve(CALayerCornerCurve curve) { m_p.cornerCurve = curve; changed(); }
    CGFloat borderWidth() const { return m_p.borderWidth; }
    void setBorderWidth(CGFloat width) { m_p.borderWidth = width; changed(); }
    const CGColor& borderColor() const { return m_p.borderColor; } // opaque black by default
    void setBorderColor(const CGColor& color) { m_p.borderColor = color; changed(); }

    const CGColor& shadowColor() const { return m_p.shadowColor; } // opaque black by default
    void setShadowColor(const CGColor& color) { m_p.shadowColor = color; changed(); }
    float shadowOpacity() const { return m_p.shadowOpacity; } // 0: no shadow
    void setShadowOpacity(float opacity) { m_p.shadowOpacity = opacity; changed(); }
    // Positive height moves the shadow down. (0, −3) by default, as on the device.
    CGSize shadowOffset() const { return m_p.shadowOffset; }
    void setShadowOffset(const CGSize& offset) { m_p.shadowOffset = offset; changed(); }
    CGFloat shadowRadius() const { return m_p.shadowRadius; } // blur, points; 3 by default
    void setShadowRadius(CGFloat radius) { m_p.shadowRadius = radius; changed(); }
    // The shadow's shape in the bounds space. Absent: the layer's rounded bounds where it has a
    // background or border, else its shape (shape layers) or the contents' alpha.
    const std::optional<CGPath>& shadowPath() const { return m_p.shadowPath; }
    void setShadowPath(std::optional<CGPath> path) { m_p.shadowPath = std::move(path); changed(); }

    const CGImageRef& contents() const
    {
        if (m_contentsOnRead)
            provideContentsNow();
        return m_p.contents;
    }
    void setContents(CGImageRef image)
    {
        m_contentsOnRead = false;
        m_p.contents = std::move(image);
        changed();
    }
    CGFloat contentsScale() const { return m_p.contentsScale; }
    void setContentsScale(CGFloat scale) { m_p.contentsScale = scale > 0 ? scale : 1; changed(); }
    CALayerContentsGravity contentsGravity() const { return m_p.contentsGravity; }
    void setContentsGravity(CALayerContentsGravity gravity) { m_p.contentsGravity = gravity; changed(); }
    // Unit rectangle of the image to show; (0, 0, 1, 1) by default.
    CGRect contentsRect() const { return m_p.contentsRect; }
    void setContentsRect(const CGRect& rect) { m_p.contentsRect = rect; changed(); }
    CALayerContentsOrientation contentsOrientation() const { return m_p.contentsOrientation; }
    void setContentsOrientation(CALayerContentsOrientation o) { m_p.contentsOrientation = o; changed(); }

    // Contents that change with every frame (a camera's or a movie's picture) are drawn placed:
    // the renderer turns, mirrors, places and scales the picture to the layer's bounds in device
    // pixels in one pass (used while the layer masks to its bounds or the picture lies inside
    // them). Where the bounds' corner falls on a device pixel and the clip is rectangles, the pass
    // writes straight into the pixels drawn into, only inside the clip; elsewhere it makes a
    // picture, once per new picture and pixel size, drawn untransformed. Still contents keep the
    // general transformed draw.
    bool drawsContentsPlaced() const { return bool(m_p.placed); }
    void setDrawsContentsPlaced(bool placed);
    const std::shared_ptr<CALayerPlacedContents>& placedContentsCache() const { return m_p.placed; }
    // How many times the layer's picture has been placed, straight or into a picture (for tests
    // and benchmarks).
    std::uint64_t placedContentsCount() const;

    CGFloat backdropBlurRadius() const { return m_p.backdropBlurRadius; }
    void setBackdropBlurRadius(CGFloat radius) { m_p.backdropBlurRadius = radius; changed(); }
    const CGColor& backdropTintColor() const { return m_p.backdropTintColor; }
    void setBackdropTintColor(const CGColor& color) { m_p.backdropTintColor = color; changed(); }

    const std::string& name() const { return m_p.name; }
    void setName(std::string name) { m_p.name = std::move(name); }

    // --- Tree ---
    Ref<CALayer> superlayer() const { return m_superlayer.lock(); }
    const std::vector<Ref<CALayer>>& sublayers() const { return m_sublayers; }
    void setSublayers(std::vector<Ref<CALayer>> layers);
    void addSublayer(const Ref<CALayer>& layer);
    // Index clamped to 0..count.
    void insertSublayerAtIndex(const Ref<CALayer>& layer, std::size_t index);
    // A sibling that is not a sublayer puts the layer at the bottom (below) or top (above).
    void insertSublayerBelow(const Ref<CALayer>& layer, const CALayer* sibling);
    void insertSublayerAbove(const Ref<CALayer>& layer, const CALayer* sibling);
    void replaceSublayer(const CALayer* old, const Ref<CALayer>& replacement);
    void removeFromSuperlayer();
    // Alpha of the mask's pixels (its own tree, in this layer's bounds space) cuts this layer.
    const Ref<CALayer>& mask() const { return m_mask; }
    void setMask(Ref<CALayer> mask);

    // --- Display and layout ---
    Ref<CALayerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(Weak<CALayerDelegate> delegate) { m_delegate = std::move(delegate); }
    bool needsDisplay() const { return m_needsDisplay; }
    void setNeedsDisplay()
    {
        m_needsDisplay = true;
        CALayerChanges::frameRequested();
    }
    bool needsDisplayOnBoundsChange() const { return m_needsDisplayOnBoundsChange; }
    void setNeedsDisplayOnBoundsChange(bool needs) { m_needsDisplayOnBoundsChange = needs; }
    void displayIfNeeded();
    virtual void display();
    virtual void drawInContext(const CGContextRef& context);
    // displayIfNeeded for the layer, its sublayers and masks, depth first.
    void displayTreeIfNeeded();
    bool needsLayout() const { return m_needsLayout; }
    void setNeedsLayout()
    {
        m_needsLayout = true;
        CALayerChanges::frameRequested();
    }
    void layoutIfNeeded();
    virtual void layoutSublayers();

    // --- Animations ---
    // Stores a copy; an empty key cannot be looked up or replaced.
    void addAnimation(const Ref<CAAnimation>& animation, const std::string& key);
    void removeAnimationForKey(const std::string& key);
    void removeAllAnimations();
    // The stored copy, or null.
    Ref<CAAnimation> animationForKey(const std::string& key) const;
    std::vector<std::string> animationKeys() const;
    bool hasAnimations() const { return !m_animations.empty(); }
    Ref<CALayer> presentationLayer() const;
    // The presentation layer's value for one key path, without copying the whole layer twice.
    CAValue presentationValueForKeyPath(std::string_view keyPath) const;
    // The model layer of a presentation copy; the layer itself for a model layer.
    const CALayer& modelLayer() const { return m_model ? *m_model : *this; }

    // --- Key-value access to the animatable properties ---
    // CALayer: bounds, bounds.origin, bounds.size, bounds.size.width, bounds.size.height,
    // position, position.x, position.y, anchorPoint, zPosition, transform, transform.scale
    // (.x, .y), transform.rotation (.z), transform.translation (.x, .y), opacity, hidden (0/1),
    // backgroundColor, cornerRadius, borderWidth, borderColor, shadowColor, shadowOpacity,
    // shadowOffset, shadowRadius, shadowPath, contentsRect, backdropBlurRadius,
    // backdropTintColor. Subclasses add theirs. Unknown keys read empty and write nothing; a
    // value of the wrong kind is ignored.
    virtual CAValue valueForKeyPath(std::string_view keyPath) const;
    virtual bool setValueForKeyPath(std::string_view keyPath, const CAValue& value);

    // Fresh (process-wide increasing) whenever this layer changes how it is drawn; see above.
    std::uint64_t changeStamp() const { return m_changeStamp; }

    // Draws the layer and its tree into `context` in the layer's own space (its bounds origin at
    // the context's origin; its position and transform are not applied), as the renderer does.
    void renderInContext(const CGContextRef& context) const;

protected:
    // A new layer of the same class with the same own properties (no tree, no animations);
    // subclasses extend it to copy theirs.
    virtual Ref<CALayer> makeCopy() const;
    void copyLayerPropertiesTo(CALayer& other) const
    {
        (void)contents();
        other.m_p = m_p;
    }
    // Records a change of how this layer is drawn (see "Changes" above).
    void changed();
    // Contents made only when something reads them (the renderer drawing a frame, contents()):
    // records the change now, and the next read takes provideContents() once. A picture nobody
    // looks at is never made. setContents drops the request.
    void setContentsNeedProviding();
    virtual CGImageRef provideContents() { return m_p.contents; }

private:
    void provideContentsNow() const;

    struct Properties {
        CGRect bounds {};
        CGPoint position {};
        CGPoint anchorPoint { 0.5, 0.5 };
        CGFloat zPosition = 0;
        CATransform3D transform {};
        bool hidden = false;
        float opacity = 1;
        bool masksToBounds = false;
        CGColor backgroundColor {};
        CGFloat cornerRadius = 0;
        CALayerCornerCurve cornerCurve = CALayerCornerCurve::circular;
        CGFloat borderWidth = 0;
        CGColor borderColor { 0, 0, 0, 1 };
        CGColor shadowColor { 0, 0, 0, 1 };
        float shadowOpacity = 0;
        CGSize shadowOffset { 0, -3 };
        CGFloat shadowRadius = 3;
        std::optional<CGPath> shadowPath;
        CGImageRef contents;
        CGFloat contentsScale = 1;
        CALayerContentsGravity contentsGravity = CALayerContentsGravity::resize;
        CGRect contentsRect { { 0, 0 }, { 1, 1 } };
        CALayerContentsOrientation contentsOrientation = CALayerContentsOrientation::up;
        CGFloat backdropBlurRadius = 0;
        CGColor backdropTintColor {};
        std::shared_ptr<CALayerPlacedContents> placed; // shared with presentation copies
        std::string name;
    };
    struct AnimationEntry {
        std::string key;
        Ref<CAAnimation> animation;
        MainLoop::TimerID timer = 0;
    };

    bool assignValueForKeyPath(std::string_view keyPath, const CAValue& value);
    void detachFromSuperlayer();
    void adopt(const Ref<CALayer>& layer);
    bool isAncestorOf(const CALayer* layer) const;
    void applyAnimations(CALayer& presentation, double now) const;
    void stopEntry(AnimationEntry& entry, bool finished);
    void animationEnded(const CAAnimation* animation);
    CGAffineTransform transformToRoot() const;

    Properties m_p;
    Weak<CALayer> m_superlayer;
    std::vector<Ref<CALayer>> m_sublayers;
    Ref<CALayer> m_mask;
    Weak<CALayerDelegate> m_delegate;
    bool m_needsDisplay = false;
    bool m_contentsOnRead = false; // provideContents() is due before contents are read
    bool m_needsDisplayOnBoundsChange = false;
    bool m_needsLayout = false;
    std::vector<AnimationEntry> m_animations;
    Ref<const CALayer> m_model; // set on presentation copies only
    std::uint64_t m_changeStamp = CALayerChanges::nextStamp();
};
