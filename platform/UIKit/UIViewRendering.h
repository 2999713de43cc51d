#pragma once
// Drawing a view's tree into the current graphics context through the one renderer (QuartzCore's
// CARenderer): what the window shows, presentation values included (mid-animation states).
//
// UIViewDrawHierarchyInRect is UIView's drawViewHierarchyInRect:afterScreenUpdates:: the view's
// bounds are drawn scaled into `rect` (points of the current context). With afterScreenUpdates
// pending layout is done first; views that draw their own content (labels) are drawn if stale
// either way. False, drawing nothing, when there is no current context or the view or rect is
// empty.
//
// Main thread only.
#include <CoreGraphics/CGContext.h>
#include <CoreGraphics/CGGeometry.h>
#include <ObjC/Ref.h>
#include <UIKit/UIImage.h>

class CALayer;
class UIView;

bool UIViewDrawHierarchyInRect(UIView& view, CGRect rect, bool afterScreenUpdates);
// CALayer renderInContext: after giving the tree's stale layers their contents.
void UILayerRenderInContext(CALayer& layer, const CGContextRef& context);
// The view's tree as an image of its bounds at `scale` (0: the screen's); null for an empty view.
Ref<UIImage> UIViewSnapshotImage(UIView& view, double scale = 0);
