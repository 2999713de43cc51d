#pragma once
// Internal: the core-animation tool's layer tree as an export draws it. The tree is copied when
// the export starts (on the starting thread), so the export thread owns what it draws.
//
// A frame is the parent layer's tree drawn at render size, the video layers showing the source
// frame. When the tree lets the source frame stand as a full opaque background - one video
// layer, a direct sublayer of the parent, filling the render rectangle, stretched, untransformed,
// opaque, unmasked, with nothing of it drawn above its picture - the rest of the tree is a still
// image laid over every frame (stillOverlay), which the movie engine blends without leaving YUV;
// otherwise compose() draws the whole tree for each frame.
#include <CoreGraphics/CGGeometry.h>
#include <CoreGraphics/CGImage.h>
#include <QuartzCore/CALayer.h>

#include <memory>
#include <vector>

class AVVideoCompositionCoreAnimationTool;

class CompositionLayers {
public:
    // Null when the tool has no parent layer.
    static std::unique_ptr<CompositionLayers> copy(const AVVideoCompositionCoreAnimationTool& tool, int renderWidth, int renderHeight);

    // The overlay when the tree allows it (see above); null when every frame must be composed.
    CGImageRef stillOverlay() const;
    // One output frame: `frame` (render size) in the video layers at `opacity`, the tree drawn over
    // a clear background.
    CGImageRef compose(const CGImageRef& frame, float opacity);

private:
    CompositionLayers() = default;
    bool allowsStillOverlay() const;

    int m_width = 0;
    int m_height = 0;
    Ref<CALayer> m_parent;
    std::vector<Ref<CALayer>> m_videoLayers; // copies, inside m_parent's tree
};
