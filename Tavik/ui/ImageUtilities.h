#pragma once
// Small operations on images: re-tagging the orientation over the same bitmap, and a
// proportional size.
//
//  - rotateImageIfNeeded(image): an image wider than high (in points, as it is seen) comes back
//    as a new image of the same bitmap at scale 1, tagged right (value 3), so its size reads
//    with width and height exchanged; a portrait or square image comes back as itself.
//  - rotateImage(image, orientation): a new image of the same bitmap at scale 1 with the given
//    tag. The bits never change; only the tag (and the scale) do.
//  - sutibleSize(image, heightLimit, widthLimit): the image's size scaled to the height limit,
//    or else to the width limit; nothing without a limit. The height wins when both are given,
//    and neither is compared with the image's own size: the result may be larger.
//
// Every image is backed by a bitmap on this platform; a null image gives null (or nothing) back.
//
// Any thread (no system symbols are made).
#include <CoreGraphics/CGGeometry.h>
#include <UIKit/UIImage.h>

#include <optional>

Ref<UIImage> rotateImageIfNeeded(const Ref<UIImage>& image);
Ref<UIImage> rotateImage(const Ref<UIImage>& image, UIImageOrientation orientation);
std::optional<CGSize> sutibleSize(const Ref<UIImage>& image, std::optional<double> heightLimit, std::optional<double> widthLimit);
