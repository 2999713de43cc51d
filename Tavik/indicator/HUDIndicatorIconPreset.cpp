/*
 * Turns a preset into what the indicator needs from it: a new icon view and a matching haptic.
 */
#include <Tavik/indicator/HUDIndicatorIconPreset.h>

#include <Tavik/indicator/HUDIndicatorIconDoneView.h>
#include <Tavik/indicator/HUDIndicatorIconErrorView.h>

#include <UIKit/UIImageView.h>

Ref<UIView> HUDIndicatorIconPreset::createView() const
{
    switch (m_kind) {
    case Kind::done:
        return make<HUDIndicatorIconDoneView>(CGRectZero);
    case Kind::error: {
        auto view = make<HUDIndicatorIconErrorView>(CGRectZero);
        // The cross takes its stroke colour from the tint when animate() runs, so setting it here
        // is enough to make it red.
        view->setTintColor(UIColor::systemRedColor());
        return view;
    }
    case Kind::custom:
    // An unknown kind is treated as custom; its image may be null.
    default: {
        auto view = make<UIImageView>(m_image);
        view->setFrame(CGRectZero);
        view->setContentMode(UIViewContentMode::scaleAspectFit);
        return view;
    }
    }
}

HUDIndicatorHaptic HUDIndicatorIconPreset::getHaptic() const
{
    return m_kind == Kind::error ? HUDIndicatorHaptic::error : HUDIndicatorHaptic::success;
}
