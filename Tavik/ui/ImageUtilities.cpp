/*
 * Works from an image's size and bitmap without redrawing a pixel, and answers a null image with
 * an empty result.
 */
#include <Tavik/ui/ImageUtilities.h>

Ref<UIImage> rotateImageIfNeeded(const Ref<UIImage>& image)
{
    if (!image)
        return nullptr;
    CGSize size = image->size();
    if (size.width > size.height)
        return rotateImage(image, UIImageOrientation::right);
    return image;
}

Ref<UIImage> rotateImage(const Ref<UIImage>& image, UIImageOrientation orientation)
{
    if (!image)
        return nullptr;
    return UIImage::imageWithCGImage(image->CGImage(), 1.0, orientation);
}

std::optional<CGSize> sutibleSize(const Ref<UIImage>& image, std::optional<double> heightLimit, std::optional<double> widthLimit)
{
    if (!image)
        return std::nullopt;
    CGSize size = image->size();
    // A 200 by 100 image with a height limit of 50 gives 50 / 100 * 200 = 100 wide and 50 high.
    if (heightLimit)
        return CGSizeMake(*heightLimit / size.height * size.width, *heightLimit);
    if (widthLimit)
        return CGSizeMake(*widthLimit, *widthLimit / size.width * size.height);
    return std::nullopt;
}
