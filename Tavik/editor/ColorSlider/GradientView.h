#pragma once
// GradientView: the colour slider's bar, a view backed by a CAGradientLayer that shows a
// Gradient along its length with a 2-point white border and, by default, fully rounded ends.
//
// Location 0 (white, in the standard gradient) is at the left of a horizontal bar and at the
// top of a vertical one; location 1 (black) at the right or the bottom. The layer blends the
// stops in RGB.
//
//  - Changing saturation, whiteInset or blackInset rebuilds gradient as the standard gradient
//    of the three current values and asks for a redisplay; the display pass hands the
//    gradient's colours (alpha 1) and locations to the layer.
//  - With automaticallyAdjustsCornerRadius the layout pass sets the corner radius to half the
//    shorter side.
//  - The bar takes no touches itself (user interaction off): the slider tracks them.
//
// Main thread only.
#include <Tavik/editor/ColorSlider/Gradient.h>

#include <UIKit/UIView.h>

class CAGradientLayer;

enum class COrientation { horizontal, vertical };

class GradientView : public UIView {
public:
    OBJC_CLASS(GradientView, UIView)

    explicit GradientView(COrientation orientation);

    bool automaticallyAdjustsCornerRadius() const { return m_automaticallyAdjustsCornerRadius; }
    void setAutomaticallyAdjustsCornerRadius(bool adjusts);
    double saturation() const { return m_saturation; }
    void setSaturation(double saturation);
    double whiteInset() const { return m_whiteInset; }
    void setWhiteInset(double inset);
    double blackInset() const { return m_blackInset; }
    void setBlackInset(double inset);
    const Gradient& gradient() const { return m_gradient; }
    COrientation orientation() const { return m_orientation; }

    // The backing layer, typed.
    CAGradientLayer& gradientLayer() const;

    // UIView
    Class layerClass() const override;
    void layoutSubviews() override;
    bool displayLayer(CALayer& layer) override;

private:
    void rebuildGradient();

    bool m_automaticallyAdjustsCornerRadius = true;
    double m_saturation = 1.0;
    double m_whiteInset = 0.15;
    double m_blackInset = 0.15;
    Gradient m_gradient;
    COrientation m_orientation;
};
