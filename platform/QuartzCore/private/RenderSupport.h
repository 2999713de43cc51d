#pragma once
// Helpers of the renderer: corner shapes, Cairo paths, blurs and the shadow and backdrop
// passes. Private to QuartzCore.
#include <CoreGraphics/CGPath.h>
#include <CoreGraphics/private/CGContextCairo.h>
#include <QuartzCore/CALayer.h>

#include <cstdint>

namespace render {

// The layer's corner shape in its bounds space.
CGPath cornerShape(const CGRect& bounds, double radius, CALayerCornerCurve curve);
// The ring between the corner shape and the same shape inset by `width` (fill even-odd).
CGPath borderRing(const CGRect& bounds, double radius, CALayerCornerCurve curve, double width);
void appendPath(cairo_t* cr, const CGPath& path);
// How far the corner curve reaches along each edge from the corner (the radius, or about 1.53
// times it for the continuous curve), after clamping.
double cornerReach(const CGRect& bounds, double radius, CALayerCornerCurve curve);

// Approximates a Gaussian blur of standard deviation `sigma` pixels by three box blurs,
// horizontally and vertically, in place. `channels` bytes per pixel (1 for A8, 4 for ARGB32).
void blur(std::uint8_t* data, int width, int height, int stride, int channels, double sigma);

// Where the contents image goes: `imageToUser` maps image pixels (top-left origin) into the
// layer's bounds space after orientation, contentsRect and gravity; `dest` is the shown
// rectangle (clip to it when `crop`). False when there is no image to show.
struct ContentsPlacement {
    cairo_matrix_t imageToUser;
    CGRect dest;
    bool crop;
};
bool placeContents(const CALayer& layer, ContentsPlacement& placement);
// The clip as device rectangles (disjoint), where the caller knows it to be that.
struct DeviceClip {
    const CGRect* rects = nullptr;
    std::size_t count = 0;
};
// Paints the contents with `alpha` (the current source and clip are the caller's to restore).
// With `clip`, placed contents at full alpha are laid straight into the target's pixels.
void drawContents(cairo_t* cr, const CALayer& layer, double alpha, const DeviceClip* clip = nullptr);

// What the layer itself (not its sublayers) may touch in its bounds space: bounds, shadow and,
// unless it masks to its bounds, its shape's stroke and its placed contents; one point wider.
CGRect ownExtent(const CALayer& layer);

// The layer's contents placed in its bounds at `deviceScale` (see CALayer::drawsContentsPlaced),
// made once per picture and pixel size and kept with the layer; null when the layer does not
// draw its contents placed or the picture would not stay inside its bounds.
std::shared_ptr<CALayerPlacedContents> makePlacedContents();
CGImageRef placedContents(const CALayer& layer, double deviceScale);
// The same picture resampled straight into the pixels of the surface being drawn into, inside
// `clip`, where it lands one picture pixel per device pixel (no picture is kept). False, with
// nothing drawn, where it cannot be.
bool composePlacedContents(cairo_t* cr, const CALayer& layer, const DeviceClip& clip);
std::uint64_t placedContentsCount(const CALayer& layer);

// Device pixels per user unit of the current transform (its mean scale).
double deviceScale(cairo_t* cr);

// The box, in the layer's bounds space, of what casts its shadow (its shadow path, else its
// background or border, its shape or its contents); false when the layer casts none.
bool shadowCasterBox(const CALayer& layer, CGRect& box);
// The shadow pass for one layer, drawn at `alpha` (the layer's opacity when not grouped).
struct ShadowCache;
void drawShadow(cairo_t* cr, const CALayer& layer, double alpha, ShadowCache& cache);
ShadowCache* makeShadowCache();
void destroyShadowCache(ShadowCache* cache);
void clearShadowCache(ShadowCache& cache);
std::size_t shadowCacheSize(const ShadowCache& cache);

// The backdrop of a layer, sampled from the surface being drawn into (before the layer pushes
// a group of its own) and averaged down; null when there is nothing to blur.
struct Backdrop {
    cairo_surface_t* surface = nullptr; // downsampled, not yet blurred
    double x = 0, y = 0;                // device position of the box it covers
    int width = 0, height = 0;          // the box, device pixels
    int scale = 1;                      // device pixels per surface pixel
    double sigma = 0;                   // the blur, in surface pixels
    std::uint64_t digest = 0;           // of the downsampled pixels
    cairo_matrix_t toBox {};            // the layer's bounds space to the box's pixels
};
Backdrop sampleBackdrop(cairo_t* cr, const CALayer& layer);
// Paints it blurred, tinted and cut to the corner shape, then releases the sample. A backdrop
// that differs from the one `model` showed in the last render is scaled back from the blurred
// sample straight into place (reduced); one seen again is given a finished picture at full
// resolution (made), which is reused as it is (reused) while the averaged-down backdrop, the
// blur's only input, stays the same.
enum class BackdropPass { none, made, reused, reduced };
struct SurfaceCache;
BackdropPass paintBackdrop(cairo_t* cr, const CALayer& model, const CALayer& layer, Backdrop& backdrop, double alpha,
    SurfaceCache& cache);

} // namespace render
