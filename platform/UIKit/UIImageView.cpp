/*
 * Keeps a layer's contents in step with the image a view should show. Setters and the tint, trait
 * and window callbacks lead to updateLayerContents, which picks the image through displayedImage,
 * colours it if needed and hands the bitmap, scale and orientation to the layer. The size methods
 * use displayedImage as well, so they follow the highlighted state.
 */
#include <UIKit/UIImageView.h>

namespace {

CALayerContentsGravity gravityFor(UIViewContentMode mode)
{
    switch (mode) {
    case UIViewContentMode::scaleToFill:
    case UIViewContentMode::redraw: return CALayerContentsGravity::resize;
    case UIViewContentMode::scaleAspectFit: return CALayerContentsGravity::resizeAspect;
    case UIViewContentMode::scaleAspectFill: return CALayerContentsGravity::resizeAspectFill;
    case UIViewContentMode::center: return CALayerContentsGravity::center;
    case UIViewContentMode::top: return CALayerContentsGravity::top;
    case UIViewContentMode::bottom: return CALayerContentsGravity::bottom;
    case UIViewContentMode::left: return CALayerContentsGravity::left;
    case UIViewContentMode::right: return CALayerContentsGravity::right;
    case UIViewContentMode::topLeft: return CALayerContentsGravity::topLeft;
    case UIViewContentMode::topRight: return CALayerContentsGravity::topRight;
    case UIViewContentMode::bottomLeft: return CALayerContentsGravity::bottomLeft;
    case UIViewContentMode::bottomRight: return CALayerContentsGravity::bottomRight;
    }
    return CALayerContentsGravity::resize;
}

} // namespace

UIImageView::UIImageView()
    : UIImageView(CGRectZero)
{
}

UIImageView::UIImageView(CGRect frame)
    : UIView(frame)
{
    setUserInteractionEnabled(false);
}

// The frame is computed from the image before the body moves it into m_image; a null image gives a
// zero frame.
UIImageView::UIImageView(Ref<UIImage> image)
    : UIImageView(image ? CGRect { CGPointZero, image->size() } : CGRectZero)
{
    m_image = std::move(image);
    updateLayerContents();
}

UIImageView::UIImageView(Ref<UIImage> image, Ref<UIImage> highlightedImage)
    : UIImageView(std::move(image))
{
    // No layer update is needed, as a new view is not highlighted and still shows m_image.
    m_highlightedImage = std::move(highlightedImage);
}

void UIImageView::setImage(Ref<UIImage> image)
{
    if (image == m_image)
        return;
    m_image = std::move(image);
    updateLayerContents();
    invalidateIntrinsicContentSize();
}

void UIImageView::setHighlightedImage(Ref<UIImage> image)
{
    m_highlightedImage = std::move(image);
    // While the view is not highlighted this image is not on screen, so the layer can wait for
    // setHighlighted.
    if (m_highlighted)
        updateLayerContents();
}

void UIImageView::setHighlighted(bool highlighted)
{
    if (highlighted == m_highlighted)
        return;
    m_highlighted = highlighted;
    updateLayerContents();
}

Ref<UIImage> UIImageView::displayedImage() const
{
    if (m_highlighted && m_highlightedImage)
        return m_highlightedImage;
    return m_image;
}

void UIImageView::setContentMode(UIViewContentMode mode)
{
    UIView::setContentMode(mode);
    // Gravity alone changes here; the bitmap does not depend on the mode, so a template is not
    // tinted again.
    layer()->setContentsGravity(gravityFor(mode));
}

CGSize UIImageView::intrinsicContentSize() const
{
    auto image = displayedImage();
    if (!image)
        return { UIViewNoIntrinsicMetric, UIViewNoIntrinsicMetric };
    return image->size();
}

CGSize UIImageView::sizeThatFits(CGSize) const
{
    auto image = displayedImage();
    return image ? image->size() : CGSizeZero;
}

void UIImageView::tintColorDidChange()
{
    UIView::tintColorDidChange();
    updateLayerContents();
}

void UIImageView::traitCollectionDidChange(UITraitCollection* previous)
{
    UIView::traitCollectionDidChange(previous);
    updateLayerContents();
}

void UIImageView::didMoveToWindow()
{
    UIView::didMoveToWindow();
    // The tint may be inherited from the new ancestors.
    updateLayerContents();
}

void UIImageView::updateLayerContents()
{
    auto image = displayedImage();
    const auto& layer = this->layer();
    // Gravity is set before the null check, so it matches the content mode even when there is no
    // image.
    layer->setContentsGravity(gravityFor(contentMode()));
    if (!image) {
        layer->setContents(nullptr);
        return;
    }
    CGImageRef bits = image->CGImage();
    // The image's own tint wins over the view's tintColor.
    if (image->tintColor()) {
        // The scope must still be alive when CGColor() runs, so that a colour that varies with
        // traits is resolved for this view.
        UITraitCollectionScope traits(traitCollection());
        bits = UIImageTintedCGImage(*bits, image->tintColor()->CGColor());
    } else if (image->drawsAsTemplate()) {
        UITraitCollectionScope traits(traitCollection());
        bits = UIImageTintedCGImage(*bits, tintColor().CGColor());
    }
    layer->setContents(std::move(bits));
    layer->setContentsScale(image->scale());
    // The cast relies on both enums using the same numbers, for example 3 for right; renumbering
    // either one would turn pictures the wrong way.
    layer->setContentsOrientation(static_cast<CALayerContentsOrientation>(image->imageOrientation()));
}
