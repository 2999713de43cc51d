#pragma once
// Where and how a context menu shows the view it was opened on.
//
//  - UIPreviewParameters: backgroundColor behind the view's image (absent: the system
//    background colour); visiblePath, in the preview view's bounds space (absent: the view's
//    bounds with its layer's corner radius, or 10 points when it has none).
//  - UIPreviewTarget: a container view and a centre in that container's bounds space (points)
//    where the preview is shown; transform is applied to the preview around that centre.
//    The target owns its container, as on the device.
//  - UITargetedPreview: the view to show, its parameters, and the target. Without a target it
//    is shown where the view is: its superview as container and its centre (a view without a
//    superview is then shown where it would be in the window: at its own centre).
//
// Main thread only.
#include <CoreGraphics/CGAffineTransform.h>
#include <CoreGraphics/CGPath.h>
#include <ObjC/NSObject.h>
#include <UIKit/UIColor.h>

#include <optional>

class UIView;

class UIPreviewParameters : public NSObject {
public:
    OBJC_CLASS(UIPreviewParameters, NSObject)

    UIPreviewParameters() = default;

    const std::optional<UIColor>& backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(std::optional<UIColor> color) { m_backgroundColor = std::move(color); }
    const std::optional<CGPath>& visiblePath() const { return m_visiblePath; }
    void setVisiblePath(std::optional<CGPath> path) { m_visiblePath = std::move(path); }

private:
    std::optional<UIColor> m_backgroundColor;
    std::optional<CGPath> m_visiblePath;
};

class UIPreviewTarget : public NSObject {
public:
    OBJC_CLASS(UIPreviewTarget, NSObject)

    // initWithContainer:center: / initWithContainer:center:transform:
    UIPreviewTarget(Ref<UIView> container, CGPoint center, CGAffineTransform transform = CGAffineTransformIdentity);

    const Ref<UIView>& container() const { return m_container; }
    CGPoint center() const { return m_center; }
    const CGAffineTransform& transform() const { return m_transform; }

    // The centre in window points (through the container's geometry).
    CGPoint centerInWindow() const;

private:
    Ref<UIView> m_container;
    CGPoint m_center;
    CGAffineTransform m_transform;
};

class UITargetedPreview : public NSObject {
public:
    OBJC_CLASS(UITargetedPreview, NSObject)

    // initWithView:parameters:target:
    UITargetedPreview(Ref<UIView> view, Ref<UIPreviewParameters> parameters, Ref<UIPreviewTarget> target);
    // initWithView:parameters: (target: where the view is now)
    UITargetedPreview(Ref<UIView> view, Ref<UIPreviewParameters> parameters);
    // initWithView:
    explicit UITargetedPreview(Ref<UIView> view);

    const Ref<UIView>& view() const { return m_view; }
    const Ref<UIPreviewParameters>& parameters() const { return m_parameters; }
    const Ref<UIPreviewTarget>& target() const { return m_target; }
    // The view's bounds size, points.
    CGSize size() const;

private:
    Ref<UIView> m_view;
    Ref<UIPreviewParameters> m_parameters;
    Ref<UIPreviewTarget> m_target;
};
