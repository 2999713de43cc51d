/*
 * Draws a view into a bitmap by two routes: renderedImage() renders the layer tree, while
 * toImageView() draws the view hierarchy and wraps the result in an image view. The second is also
 * attached to UIView as a runtime method, whose receiver becomes the argument.
 */
#include <Tavik/ui/ViewSnapshot.h>

#include <UIKit/UIGraphics.h>
#include <UIKit/UIGraphicsImageRenderer.h>
#include <UIKit/UIViewRendering.h>

Ref<UIImage> renderedImage(UIView& view)
{
    UIGraphicsImageRenderer renderer(view.bounds());
    return renderer.imageWithActions([&view](UIGraphicsImageRendererContext& context) {
        UILayerRenderInContext(*view.layer(), context.CGContext());
    });
}

Ref<UIImageView> toImageView(UIView& view)
{
    CGRect bounds = view.bounds();
    if (bounds.size.width <= 0 || bounds.size.height <= 0)
        return nullptr;

    auto imageView = make<UIImageView>();
    // Scale 0 stands for the main screen's scale. The image has to be fetched before the matching
    // end call, which drops the context.
    UIGraphicsBeginImageContextWithOptions(bounds.size, view.isOpaque(), 0);
    // Passing false draws what is shown now, without first applying pending view changes.
    UIViewDrawHierarchyInRect(view, bounds, false);
    Ref<UIImage> image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    if (!image)
        return nullptr;

    imageView->setImage(image);
    imageView->setFrame(view.frame());
    imageView->setContentMode(UIViewContentMode::scaleAspectFit);
    return imageView;
}

void installViewCategory()
{
    // class_addMethod refuses a selector the class already has, so a second call is harmless.
    objc::addMethod(UIView::classObject(), "toImageView", +[](id self, SEL) -> Ref<UIImageView> {
        return toImageView(*static_cast<UIView*>(self));
    });
}
