#pragma once
// UISwitch: the on/off control, 51 × 31 points whatever frame it is given (the origin is kept).
//
// A rounded track (onTintColor when on, a light grey fill when off) with a white, shadowed
// thumb that sits at the leading end when off and the trailing end when on. A tap that lifts
// inside (the control's 70-point tolerance) flips the value with the 0.25 s animation and sends
// valueChanged; setOn never sends it. Turning the thumb by dragging is not modelled: a touch
// that ends inside flips the value, one that ends outside leaves it.
//
// Main thread only.
#include <UIKit/UIControl.h>

class UISwitch : public UIControl {
public:
    OBJC_CLASS(UISwitch, UIControl)

    static constexpr CGFloat width = 51;
    static constexpr CGFloat height = 31;
    static constexpr double animationDuration = 0.25;

    UISwitch();
    explicit UISwitch(CGRect frame);

    bool isOn() const { return m_on; }
    void setOn(bool on) { setOn(on, false); }
    void setOn(bool on, bool animated);
    // Absent: systemGreenColor.
    std::optional<UIColor> onTintColor() const { return m_onTint; }
    void setOnTintColor(std::optional<UIColor> color);
    std::optional<UIColor> thumbTintColor() const { return m_thumbTint; }
    void setThumbTintColor(std::optional<UIColor> color);

    const Ref<UIView>& thumbView() const { return m_thumb; }
    const Ref<UIView>& trackView() const { return m_track; }

    CGSize intrinsicContentSize() const override { return CGSizeMake(width, height); }
    CGSize sizeThatFits(CGSize) const override { return CGSizeMake(width, height); }
    void layoutSubviews() override;
    void endTrackingWithTouch(UITouch* touch, UIEvent* event) override;

private:
    void build();
    void applyState();

    bool m_on = false;
    std::optional<UIColor> m_onTint;
    std::optional<UIColor> m_thumbTint;
    Ref<UIView> m_track;
    Ref<UIView> m_thumb;
};
