#pragma once
// The renderer: draws a layer tree's presentation values with Cairo, into a CGContext or a new
// image. renderInContext:, image renderers and the window all draw through it, so what a test
// reads from a bitmap is what the window shows.
//
// One layer is drawn, in its superlayer's space, as:
//   1. skipped when hidden or at opacity 0 (its whole subtree with it);
//   2. moved by its geometry: position + transform about the anchor point (the affine part);
//   3. shadow: shadowPath, else the rounded bounds (when there is a background or border),
//      else the shape of a shape layer, else the contents' alpha; blurred by shadowRadius
//      (Gaussian, in points), offset, at shadowOpacity. Sublayers cast no shadow of their own
//      parent's;
//   4. backdrop blur (backdropBlurRadius > 0): what was drawn behind the layer inside its
//      bounds, blurred, then backdropTintColor over it, clipped by the corner shape;
//   5. background colour in the corner shape (radius clamped to half the shorter side;
//      continuous corners approximated by a smooth curve);
//   6. masksToBounds clips 7 and 8 to the corner shape;
//   7. contents (by gravity, contentsRect, contentsScale, orientation), then the layer's own
//      drawing (gradient, shape with strokeStart / strokeEnd);
//   8. sublayers, ordered by zPosition (ties in sublayer order);
//   9. border, inside the bounds, following the corner shape;
//  10. opacity: multiplied into each part when the layer is one part and has no sublayers,
//      otherwise the layer is drawn into a group that is composited at that opacity (group
//      opacity); the mask layer's alpha cuts the result.
//
// Caches: each image's Cairo surface lives with the image; blurred shadow masks are kept per
// shape, size and radius (many equal controls share one). Per layer, within a byte budget: the
// finished blurred backdrop, reused while the averaged-down backdrop it was made from, the
// layer's place and tint stay the same; and a picture of a stable subtree at device pixels
// (one that costs more than a copy, holds no animation, backdrop blur or per-frame contents and
// looked the same in the last render), reused while its newest change stamp, its layer count
// and its place within a device pixel stay the same. The caches are safe to use from several
// threads; a tree must not change while it is drawn.
//
// Backdrop blur reads the pixels drawn so far on the surface being drawn into; inside an
// opacity group or a mask that is the group's own surface, so a blur inside a translucent
// parent sees only that parent's earlier content.
#include <CoreGraphics/CGColor.h>
#include <CoreGraphics/CGContext.h>
#include <CoreGraphics/CGGeometry.h>
#include <CoreGraphics/CGImage.h>

#include <cstdint>
#include <functional>

class CALayer;

class CARenderer {
public:
    static CARenderer& shared();

    // Draws `layer` (its presentation) and its tree into `context` at the context's current
    // transform, in the layer's own space: its bounds origin at the context's origin, its own
    // position and transform not applied, its opacity, mask and shadow applied.
    void render(const CALayer& layer, const CGContextRef& context);
    // The same, leaving out every layer below the root (with its subtree) for which `skip`
    // returns true: a retained frame skips what lies outside the region it redraws.
    using SkipLayer = std::function<bool(const CALayer& model)>;
    // A layer that covers the device rectangle `box` opaquely once drawn: until it is, a
    // background lying wholly inside the box is left out (it would be hidden).
    struct Cover {
        const CALayer* layer = nullptr;
        CGRect box {};
    };
    void render(const CALayer& layer, const CGContextRef& context, const SkipLayer* skip, const Cover* cover = nullptr);

    // A new image `size` points × `scale`: pixels = ceil(size · scale), drawn as render() over
    // `background` (clear by default). Null for an empty size.
    CGImageRef renderImage(const CALayer& layer, CGSize size, double scale, const CGColor& background = {});

    // Drops cached shadow masks, blurred backdrops and subtrees (images keep their own surfaces).
    void clearCaches();
    std::size_t cachedShadowCount() const;

    // What the caches did since the renderer was made (for tests and benchmarks): backdrop
    // blurs computed (of them, those placed from their downsampled blur because the backdrop
    // had changed since the last render) and reused, subtrees rasterised into a cache and drawn
    // from one, and the bytes the cached pictures hold now.
    struct Statistics {
        std::uint64_t blursMade = 0, blursReused = 0, blursReduced = 0;
        std::uint64_t subtreesMade = 0, subtreesReused = 0;
        std::size_t cachedBytes = 0;
    };
    Statistics statistics() const;

    CARenderer();
    ~CARenderer();
    CARenderer(const CARenderer&) = delete;
    CARenderer& operator=(const CARenderer&) = delete;

    struct Caches;

private:
    Caches* m_caches;
};
