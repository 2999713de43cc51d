#pragma once
// TVKToggleView: the settings bundle's big power button. Two 90-point circles lie on top of
// each other ("on" and "off", told apart by alpha) above a status word; a tap on the visible
// circle writes the enable switch "toggleTavik" in "com.quorvane.TavikPrefs" through the
// maker's shared preferences manager and shows the new state. The extension reads the key when
// it is next loaded into an app, so nothing is sent to apps already running.
//
// The six circle colours are the framework's dynamic colours, re-applied on every appearance
// change (to the hidden circle too). Main thread only.
#include <UIKit/UIFeedbackGenerator.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIView.h>

class TVKToggleView : public UIView {
public:
    OBJC_CLASS_WITH_METHODS(TVKToggleView, UIView)

    static constexpr CGFloat circleSide = 90;
    static constexpr CGFloat iconSide = 35;
    static constexpr double fadeDuration = 0.4;
    static constexpr double growDuration = 0.6;
    static constexpr CGFloat switchOffScale = 0.9;

    TVKToggleView() : TVKToggleView(CGRectZero) { }
    explicit TVKToggleView(CGRect frame); // initWithFrame:

    // Tap targets: the "off" circle switches the extension on, the "on" circle off.
    void disableAction();
    void enableAction();
    void updatingValue();
    void invokeHapticFeedback();
    // Called with true when a touch begins, false when it ends or is cancelled; it does nothing.
    void animateTouchEvent(bool touching);

    void traitCollectionDidChange(UITraitCollection* previous) override;
    void touchesBegan(const UITouchSet& touches, const Ref<UIEvent>& event) override;
    void touchesEnded(const UITouchSet& touches, const Ref<UIEvent>& event) override;
    void touchesCancelled(const UITouchSet& touches, const Ref<UIEvent>& event) override;

    const Ref<UIView>& disabledView() const { return m_disabledView; }
    void setDisabledView(Ref<UIView> view) { m_disabledView = std::move(view); }
    const Ref<UIImageView>& disabledIcon() const { return m_disabledIcon; }
    void setDisabledIcon(Ref<UIImageView> icon) { m_disabledIcon = std::move(icon); }
    const Ref<UIView>& enabledView() const { return m_enabledView; }
    void setEnabledView(Ref<UIView> view) { m_enabledView = std::move(view); }
    const Ref<UIImageView>& enabledIcon() const { return m_enabledIcon; }
    void setEnabledIcon(Ref<UIImageView> icon) { m_enabledIcon = std::move(icon); }
    bool isEnabled() const { return m_isEnabled; }
    void setIsEnabled(bool enabled) { m_isEnabled = enabled; }
    const Ref<UILabel>& statusLabel() const { return m_statusLabel; }
    void setStatusLabel(Ref<UILabel> label) { m_statusLabel = std::move(label); }
    const Ref<UIImpactFeedbackGenerator>& haptic() const { return m_haptic; }
    void setHaptic(Ref<UIImpactFeedbackGenerator> haptic) { m_haptic = std::move(haptic); }

private:
    Ref<UIView> makeCircle(bool on);
    Ref<UIImageView> makeIcon(UIView& circle);
    void applyColours();
    static bool readSwitch();

    Ref<UIView> m_disabledView;
    Ref<UIImageView> m_disabledIcon;
    Ref<UIView> m_enabledView;
    Ref<UIImageView> m_enabledIcon;
    bool m_isEnabled = false;
    Ref<UILabel> m_statusLabel;
    Ref<UIImpactFeedbackGenerator> m_haptic;
    Ref<NSObject> m_tapForwarder; // owns nothing of the view; forwards the taps to it
};
