#pragma once
// DefaultPreviewView: the colour slider's round marker, a coloured disc (colorView) inside a
// 3-point white rim with a soft shadow. Its corners follow its size, so a square marker is a
// circle.
//
// States (transitionTo, animated over animationDuration from what is shown now):
//  - inactive: natural size, no border on the disc;
//  - activeFixed: scaled by scaleAmounts[activeFixed], disc border 1;
//  - active: scaled by scaleAmounts[active] and then moved by `offset` (the offset is not
//    scaled), disc border 1, so the marker stands beside the finger.
// A missing scale counts as 1. Haptics (when hapticsEnabled), each from a generator made for
// the occasion: activeFixed → inactive a light impact, active → activeFixed a medium one,
// nothing for any other pair.
//
// offset is (∓offsetAmount, 0) for left / right and (0, ∓offsetAmount) for top / bottom; it is
// recomputed when side or offsetAmount change and may also be set directly.
//
// Main thread only.
#include <Tavik/editor/ColorSlider/ColorSliderPreviewing.h>

#include <UIKit/UIView.h>

#include <map>

class DefaultPreviewView : public UIView, public ColorSliderPreviewing {
public:
    OBJC_CLASS(DefaultPreviewView, UIView)

    enum class Side { left, right, top, bottom };

    explicit DefaultPreviewView(Side side);

    double animationDuration = 0.15; // seconds
    std::map<PreviewState, CGFloat> scaleAmounts {
        { PreviewState::inactive, 1.0 },
        { PreviewState::activeFixed, 1.2 },
        { PreviewState::active, 1.6 },
    };
    CGPoint offset {};
    bool hapticsEnabled = true;

    Side side() const { return m_side; }
    void setSide(Side side);
    CGFloat offsetAmount() const { return m_offsetAmount; }
    void setOffsetAmount(CGFloat amount);
    // The coloured disc; fixed.
    const Ref<UIView>& colorView() const { return m_colorView; }
    // The last state given to transitionTo.
    PreviewState lastState() const { return m_lastState; }

    void calculateOffset();
    // Sets the look of `state` at once (transitionTo animates it).
    void applyState(PreviewState state);

    // ColorSliderPreviewing
    void colorChangedTo(const UIColor& color) override;
    void transitionTo(PreviewState state) override;

    // UIView
    void layoutSubviews() override;

private:
    Side m_side;
    CGFloat m_offsetAmount = 50;
    Ref<UIView> m_colorView;
    PreviewState m_lastState = PreviewState::inactive;
};
