#pragma once
// UIVisualEffectView: shows what lies behind it through an effect. With a blur effect the
// view's layer gets a backdrop blur (the renderer blurs what was drawn behind the view inside
// its bounds, clipped by the layer's corner radius) tinted by the style, resolved by the view's
// traits; without an effect it shows nothing of its own.
//
// contentView fills the view (kept at the bounds on layout); subviews belong there so they are
// drawn sharp above the blur. Views added to the effect view itself are drawn above it too.
//
// Main thread only.
#include <UIKit/UIBlurEffect.h>
#include <UIKit/UIView.h>

#include <optional>

class UIVisualEffectView : public UIView {
public:
    OBJC_CLASS(UIVisualEffectView, UIView)

    UIVisualEffectView();
    explicit UIVisualEffectView(CGRect frame);
    explicit UIVisualEffectView(Ref<UIVisualEffect> effect); // initWithEffect:

    const Ref<UIVisualEffect>& effect() const { return m_effect; }
    void setEffect(Ref<UIVisualEffect> effect);
    const Ref<UIView>& contentView() const { return m_contentView; }

    // The blur style shown, for the view-tree dump; absent without a blur effect.
    std::optional<long> blurStyle() const;

    // UIView
    void layoutSubviews() override;
    void traitCollectionDidChange(UITraitCollection* previous) override;
    void didMoveToWindow() override;

private:
    void applyEffect();

    Ref<UIVisualEffect> m_effect;
    Ref<UIView> m_contentView;
};
