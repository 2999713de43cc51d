#pragma once
// Turning a view into a picture, two ways:
//
//  - renderedImage(view): the view's layer tree (subviews, images, text) rendered into an image
//    of the view's bounds, in points at the main screen's scale, transparent wherever nothing
//    paints. The video export flattens the editor's overlay with it.
//  - toImageView(view): a new image view showing a snapshot of the view's hierarchy, with the
//    view's frame, so that in the same superview it lies exactly over the view; aspect fit; not
//    added to any superview. The snapshot is opaque when the view says it is.
//
// A view with an empty bounds has no picture: renderedImage gives null and toImageView gives
// no image view (null), instead of an image view without an image.
//
// toImageView is also a method of every view in the runtime ("toImageView", returning a
// Ref<UIImageView>), so any code in the process can send it by selector; installViewCategory()
// adds it to UIView (the library's load-time entry calls it; calling it again does nothing).
//
// Main thread only.
#include <UIKit/UIImage.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UIView.h>

Ref<UIImage> renderedImage(UIView& view);
Ref<UIImageView> toImageView(UIView& view);

void installViewCategory();
