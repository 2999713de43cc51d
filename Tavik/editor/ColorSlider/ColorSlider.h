#pragma once
// ColorSlider: the photo editor's colour-picking control, a thin rounded bar (white band, hue
// spectrum, black band) with an optional preview marker above it.
//
// Touching the bar picks the colour under the finger; dragging along it changes the colour;
// dragging off the control keeps the hue and takes saturation and brightness from where the
// finger is in the slider's superview (left to right and bottom to top, 0 to 1; for a
// vertical slider x is saturation and y brightness, for a horizontal one the other way round).
// A grey stays grey: only its brightness follows the finger. "Inside" is the control's
// touchInside (its bounds grown by the platform's tracking tolerance).
//
// Control events, and nothing else (the base class sends no touch events of its own):
//   tracking begins           touch-down, value-changed
//   each move                 value-changed
//   tracking ends             touch-up-inside or touch-up-outside
//   tracking cancelled        touch-cancel (colour and marker left as they are)
//   color written             value-changed
//
// The marker: on the bar at rest; out beside the bar (active) under a finger that went down on
// it; held on the bar (activeFixed) once the finger has left the control, following the finger
// along the bar if it comes back, until the touch ends. The layout pass places it from the
// colour only the first time (a hue of exactly 0 at the start of the bar) and sizes it to the
// bar's width + 10 across and 25 along.
//
// The touch area is the bounds grown to at least 44 × 44 and by at least 10 points on every
// side (a 15 × 190 slider answers touches in 44 × 210).
//
// Main thread only.
#include <Tavik/editor/ColorSlider/ColorSliderPreviewing.h>
#include <Tavik/editor/ColorSlider/DefaultPreviewView.h>
#include <Tavik/editor/ColorSlider/GradientView.h>
#include <Tavik/editor/ColorSlider/HSBColor.h>

#include <UIKit/UIControl.h>

#include <concepts>
#include <cstddef>

class ColorSlider : public UIControl {
public:
    OBJC_CLASS(ColorSlider, UIControl)

    // With a new DefaultPreviewView on the given side.
    ColorSlider(COrientation orientation, DefaultPreviewView::Side previewSide);
    // With the given preview, a UIView conforming to ColorSliderPreviewing; its user
    // interaction is turned off.
    template<class Preview>
        requires std::derived_from<Preview, UIView> && std::derived_from<Preview, ColorSliderPreviewing>
    ColorSlider(COrientation orientation, const Ref<Preview>& previewView)
        : ColorSlider(orientation, Ref<UIView>(previewView), previewView.get())
    {
    }
    // Without a preview.
    ColorSlider(COrientation orientation, std::nullptr_t)
        : ColorSlider(orientation, nullptr, nullptr)
    {
    }

    // The picked colour (alpha 1). Writing converts it (see HSBColor::fromUIColor), shows it in
    // the preview, sets the preview inactive and sends value-changed; the marker is not moved.
    UIColor color() const { return m_internalColor.toUIColor(); }
    void setColor(const UIColor& color);
    const HSBColor& internalColor() const { return m_internalColor; }

    const Ref<GradientView>& gradientView() const { return m_gradientView; }
    // Null without a preview.
    const Ref<UIView>& previewView() const { return m_previewView; }
    COrientation orientation() const { return m_orientation; }

    // Where the touch lies along the bar, 0...1 (clamped).
    double touchFraction(const UITouch& touch) const;
    // Where a colour sits on the bar: the middle of the white band (a light grey) or of the
    // black band (a dark grey), else where the standard gradient holds its hue.
    double colorFraction(const HSBColor& color) const;
    // The colour for a touch during tracking (see above); unchanged for a touch outside whose
    // view has no superview.
    HSBColor trackedColor(const UITouch& touch, bool inside) const;
    // Centres the marker on the bar's axis at `point` (slider coordinates) clamped to the
    // bar's length. Does nothing without a preview.
    void centerPreviewAt(CGPoint point);

    // UIControl
    bool beginTrackingWithTouch(UITouch* touch, UIEvent* event) override;
    bool continueTrackingWithTouch(UITouch* touch, UIEvent* event) override;
    void endTrackingWithTouch(UITouch* touch, UIEvent* event) override;
    void cancelTrackingWithEvent(UIEvent* event) override;

    // UIView
    void layoutSubviews() override;
    Ref<UIView> hitTest(CGPoint point, const Ref<UIEvent>& event) override;

protected:
    bool sendsOwnTouchEvents() const override { return true; }

private:
    ColorSlider(COrientation orientation, Ref<UIView> previewView, ColorSliderPreviewing* previewing);

    void previewColorChanged();
    void previewTransition(PreviewState state);

    Ref<GradientView> m_gradientView;
    Ref<UIView> m_previewView;
    ColorSliderPreviewing* m_previewing = nullptr; // the same object as m_previewView
    COrientation m_orientation;
    HSBColor m_internalColor;
};
