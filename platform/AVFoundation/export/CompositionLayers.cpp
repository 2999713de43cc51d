/*
 * Renders a Core Animation layer tree together with video frames for export. copy() takes a
 * private snapshot of the tool's layers and remembers which copies stand for video. From there a
 * caller has two routes: compose() puts a frame into the video layers and renders the whole tree,
 * while stillOverlay() renders once what lies above the video, when allowsStillOverlay() finds the
 * layout simple enough. Both work by changing the copied tree, so calls on one object must not
 * overlap.
 */
#include <AVFoundation/export/CompositionLayers.h>

#include <AVFoundation/AVVideoComposition.h>
#include <QuartzCore/CARenderer.h>

#include <algorithm>
#include <cmath>

namespace {

// A copy of `layer`'s tree (own properties as presented now, sublayers and mask), noting the
// copies of the video layers.
Ref<CALayer> copyTree(const CALayer& layer, const std::vector<Ref<CALayer>>& videos, std::vector<Ref<CALayer>>& videoCopies)
{
    Ref<CALayer> copy = layer.presentationLayer();
    // Matched by identity. A listed layer outside this tree adds nothing, and one listed twice is
    // added twice, which rules out the still overlay.
    for (const auto& video : videos)
        if (video.get() == &layer)
            videoCopies.push_back(copy);
    for (const auto& sub : layer.sublayers())
        copy->addSublayer(copyTree(*sub, videos, videoCopies));
    if (layer.mask())
        copy->setMask(copyTree(*layer.mask(), videos, videoCopies));
    return copy;
}

bool near(double a, double b)
{
    // Half a pixel of slack: 1279.6 counts as filling a width of 1280, 1279.4 does not.
    return std::abs(a - b) < 0.5;
}

bool isIdentity(const CATransform3D& t)
{
    return CATransform3DIsIdentity(t);
}

} // namespace

std::unique_ptr<CompositionLayers> CompositionLayers::copy(const AVVideoCompositionCoreAnimationTool& tool, int renderWidth, int renderHeight)
{
    if (!tool.animationLayer())
        return nullptr;
    auto layers = std::unique_ptr<CompositionLayers>(new CompositionLayers());
    layers->m_width = renderWidth;
    layers->m_height = renderHeight;
    layers->m_parent = copyTree(*tool.animationLayer(), tool.videoLayers(), layers->m_videoLayers);
    return layers;
}

bool CompositionLayers::allowsStillOverlay() const
{
    if (m_videoLayers.size() != 1)
        return false;
    const CALayer& parent = *m_parent;
    const CALayer& video = *m_videoLayers.front();
    // A mask or partial opacity on the parent would affect the video picture too, which an overlay
    // drawn separately cannot reproduce.
    if (video.superlayer() != m_parent || parent.mask() || parent.opacity() < 1 || parent.isHidden())
        return false;
    const CGRect frame = video.frame();
    const CGRect bounds = parent.bounds();
    const bool fills = near(frame.origin.x, bounds.origin.x) && near(frame.origin.y, bounds.origin.y)
        && near(frame.size.width, m_width) && near(frame.size.height, m_height) && near(bounds.size.width, m_width)
        && near(bounds.size.height, m_height);
    // The video must show as a plain full-frame picture. Its border or sublayers would vanish from
    // the overlay, since the layer itself is hidden there, and a transform, crop or rounded corner
    // would alter the frame.
    return fills && isIdentity(video.transform()) && video.opacity() >= 1 && !video.isHidden() && !video.mask()
        && video.sublayers().empty() && video.borderWidth() == 0 && video.cornerRadius() == 0
        && video.contentsGravity() == CALayerContentsGravity::resize && video.contentsRect() == CGRect { { 0, 0 }, { 1, 1 } };
}

CGImageRef CompositionLayers::stillOverlay() const
{
    if (!allowsStillOverlay())
        return nullptr;
    // Everything drawn before the video layer lies under an opaque full-frame picture: leave it
    // out, with the parent's own background, contents and shadow.
    std::vector<std::pair<Ref<CALayer>, bool>> hidden;
    // With sublayers A, video, B, both A and the video are hidden and only B is drawn.
    bool below = true;
    for (const auto& sub : m_parent->sublayers()) {
        if (sub == m_videoLayers.front())
            below = false;
        if (below || sub == m_videoLayers.front()) {
            // The earlier flag is kept so that a sublayer that was already hidden stays hidden
            // after the restore.
            hidden.emplace_back(sub, sub->isHidden());
            sub->setHidden(true);
        }
    }
    const CGColor background = m_parent->backgroundColor();
    const CGImageRef contents = m_parent->contents();
    const float shadow = m_parent->shadowOpacity();
    m_parent->setBackgroundColor(CGColor {});
    m_parent->setContents(nullptr);
    m_parent->setShadowOpacity(0);
    CGImageRef overlay = CARenderer::shared().renderImage(*m_parent, CGSize { double(m_width), double(m_height) }, 1.0);
    // Put back so that a later compose() draws the full tree again.
    m_parent->setBackgroundColor(background);
    m_parent->setContents(contents);
    m_parent->setShadowOpacity(shadow);
    for (const auto& [layer, wasHidden] : hidden)
        layer->setHidden(wasHidden);
    return overlay;
}

CGImageRef CompositionLayers::compose(const CGImageRef& frame, float opacity)
{
    for (const auto& video : m_videoLayers) {
        // The frame and opacity stay on the copies after the call. After compose() with opacity
        // 0.5, allowsStillOverlay() returns false until a call sets the opacity back to 1.
        video->setContents(frame);
        video->setOpacity(opacity);
    }
    return CARenderer::shared().renderImage(*m_parent, CGSize { double(m_width), double(m_height) }, 1.0);
}
