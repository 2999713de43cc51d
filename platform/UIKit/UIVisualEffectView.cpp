/*
 * Turns an effect into backdrop properties on the view's own layer. setEffect stores the effect
 * and applyEffect copies it to the layer; trait and window changes run applyEffect again, because
 * the tint is resolved to a concrete colour for the traits of that moment. The content view is an
 * ordinary subview kept at the bounds.
 */
#include <UIKit/UIVisualEffectView.h>

#include <UIKit/UIFrameLoop.h>

UIVisualEffectView::UIVisualEffectView()
    : UIVisualEffectView(CGRectZero)
{
}

UIVisualEffectView::UIVisualEffectView(CGRect frame)
    : UIView(frame)
    , m_contentView(make<UIView>(CGRect { CGPointZero, frame.size }))
{
    m_contentView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    addSubview(m_contentView);
}

UIVisualEffectView::UIVisualEffectView(Ref<UIVisualEffect> effect)
    : UIVisualEffectView(CGRectZero)
{
    setEffect(std::move(effect));
}

void UIVisualEffectView::setEffect(Ref<UIVisualEffect> effect)
{
    m_effect = std::move(effect);
    applyEffect();
}

std::optional<long> UIVisualEffectView::blurStyle() const
{
    if (auto blur = cast<UIBlurEffect>(m_effect))
        return static_cast<long>(blur->style());
    return std::nullopt;
}

void UIVisualEffectView::applyEffect()
{
    const auto& layer = this->layer();
    if (auto blur = cast<UIBlurEffect>(m_effect)) {
        layer->setBackdropBlurRadius(blur->blurRadius());
        layer->setBackdropTintColor(blur->tintColor().resolvedCGColor(traitCollection()->resolvedStyle()));
    } else {
        // Both properties are reset, or the blur and tint of an earlier effect would stay on the
        // layer after the effect is cleared.
        layer->setBackdropBlurRadius(0);
        layer->setBackdropTintColor(CGColorGetConstantClear());
    }
    UIFrameLoop::setNeedsFrame();
}

void UIVisualEffectView::layoutSubviews()
{
    UIView::layoutSubviews();
    m_contentView->setFrame(bounds());
}

void UIVisualEffectView::traitCollectionDidChange(UITraitCollection* previous)
{
    UIView::traitCollectionDidChange(previous);
    applyEffect();
}

void UIVisualEffectView::didMoveToWindow()
{
    UIView::didMoveToWindow();
    applyEffect();
}
