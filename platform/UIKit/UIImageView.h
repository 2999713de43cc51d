#pragma once
// UIImageView: shows an image through its layer's contents.
//
//  - The layer gets the image's bitmap, its scale as contentsScale, its orientation as
//    contentsOrientation, and a gravity from contentMode (scaleToFill stretches, aspectFit fits
//    inside, aspectFill covers, center and the edge modes place it at its natural size).
//  - Template images (UIImage::drawsAsTemplate) are shown as a mask filled with the view's
//    tintColor, redone when the tint or the traits change.
//  - highlighted shows highlightedImage instead when there is one.
//  - initWithImage: sizes the view to the image's size; intrinsicContentSize is the shown
//    image's size, or no metric without an image.
//  - User interaction is off by default, as on the device.
//
// Main thread only.
#include <UIKit/UIImage.h>
#include <UIKit/UIView.h>

class UIImageView : public UIView {
public:
    OBJC_CLASS(UIImageView, UIView)

    UIImageView();
    explicit UIImageView(CGRect frame);
    explicit UIImageView(Ref<UIImage> image); // initWithImage:
    UIImageView(Ref<UIImage> image, Ref<UIImage> highlightedImage);

    const Ref<UIImage>& image() const { return m_image; }
    void setImage(Ref<UIImage> image);
    const Ref<UIImage>& highlightedImage() const { return m_highlightedImage; }
    void setHighlightedImage(Ref<UIImage> image);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);

    // The image on screen now (the highlighted one while highlighted, if set).
    Ref<UIImage> displayedImage() const;

    // UIView
    void setContentMode(UIViewContentMode mode) override;
    CGSize intrinsicContentSize() const override;
    CGSize sizeThatFits(CGSize size) const override;
    void tintColorDidChange() override;
    void traitCollectionDidChange(UITraitCollection* previous) override;
    void didMoveToWindow() override;

private:
    void updateLayerContents();

    Ref<UIImage> m_image;
    Ref<UIImage> m_highlightedImage;
    bool m_highlighted = false;
};
