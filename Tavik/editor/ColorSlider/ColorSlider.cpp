/*
 * Turns touches into a hue, saturation and brightness colour and passes it to the preview and the
 * control's targets. The tracking methods share one order: compute the colour, store it in
 * m_internalColor, update the preview, then send control events, so a target that reads the colour
 * gets the new one. The layout pass keeps no flag for a placed marker; it recognises one by its
 * centre lying on the bar's axis, where centerPreviewAt puts it.
 */
#include <Tavik/editor/ColorSlider/ColorSlider.h>

#include <UIKit/UITouch.h>

#include <algorithm>
#include <cmath>

namespace {

double clampUnit(double value)
{
    return std::clamp(value, 0.0, 1.0);
}

} // namespace

ColorSlider::ColorSlider(COrientation orientation, DefaultPreviewView::Side previewSide)
    : ColorSlider(orientation, make<DefaultPreviewView>(previewSide))
{
}

// The other constructors end here. m_previewing is a plain pointer that doesn't own its object;
// the reference in m_previewView keeps it alive, so the two must be set together. The gradient is
// added first so that the marker draws above it.
ColorSlider::ColorSlider(COrientation orientation, Ref<UIView> previewView, ColorSliderPreviewing* previewing)
    : UIControl(CGRectZero)
    , m_gradientView(make<GradientView>(orientation))
    , m_previewView(std::move(previewView))
    , m_previewing(previewing)
    , m_orientation(orientation)
{
    m_internalColor = { 0, m_gradientView->saturation(), 1 };
    addSubview(m_gradientView);
    if (m_previewView) {
        m_previewView->setUserInteractionEnabled(false);
        addSubview(m_previewView);
    }
}

// --- Colour --------------------------------------------------------------------------------------

void ColorSlider::setColor(const UIColor& color)
{
    m_internalColor = HSBColor::fromUIColor(color);
    previewColorChanged();
    previewTransition(PreviewState::inactive);
    // Sent for writes from code too, so a value-changed handler that calls setColor would re-enter
    // itself.
    sendActionsForControlEvents(UIControlEventValueChanged);
}

double ColorSlider::touchFraction(const UITouch& touch) const
{
    CGPoint location = touch.locationInView(m_gradientView.get());
    CGSize size = m_gradientView->bounds().size;
    // Measured in the gradient view: on a bar 190 points high, y = 95 gives 0.5, and y = -10 gives
    // a negative fraction that is clamped to 0.
    double fraction = m_orientation == COrientation::vertical ? location.y / size.height : location.x / size.width;
    // A bar of no length gives NaN or an infinity: take the start of the bar.
    if (std::isnan(fraction))
        return 0;
    return clampUnit(fraction);
}

double ColorSlider::colorFraction(const HSBColor& color) const
{
    double white = m_gradientView->whiteInset();
    double black = m_gradientView->blackInset();
    // A grey has no meaningful hue, so its brightness picks the band; exactly 0.5 goes to the
    // black one. With insets of 0.1 at both ends, a light grey sits at 0.05, a dark one at 0.95,
    // and hue 0.5 at 0.1 + 0.5 * 0.8 = 0.5.
    if (color.saturation == 0)
        return color.brightness > 0.5 ? white / 2 : 1 - black / 2;
    return white + color.hue * (1 - white - black);
}

HSBColor ColorSlider::trackedColor(const UITouch& touch, bool inside) const
{
    if (inside)
        return m_gradientView->gradient().colorAt(touchFraction(touch));
    auto view = touch.view();
    auto container = view ? view->superview() : nullptr;
    if (!container)
        return m_internalColor;
    CGPoint location = touch.locationInView(container.get());
    CGSize size = container->bounds().size;
    double x = clampUnit(location.x / size.width);
    // UIKit's y grows downward, so it is flipped to make the top bright or saturated. In a 400 ×
    // 800 container a touch at (100, 200) gives x = 0.25 and y = 0.75: for a vertical slider,
    // saturation 0.25 and brightness 0.75.
    double y = 1 - clampUnit(location.y / size.height);
    HSBColor color = m_internalColor;
    if (m_orientation == COrientation::vertical) {
        color.saturation = x;
        color.brightness = y;
    } else {
        color.saturation = y;
        color.brightness = x;
    }
    // Tests the stored colour, since the copy's saturation has just been overwritten. Without
    // this, dragging a grey sideways would tint it with whatever hue it happens to hold.
    if (m_internalColor.saturation == 0)
        color.saturation = 0;
    return color;
}

// --- Preview -------------------------------------------------------------------------------------

void ColorSlider::centerPreviewAt(CGPoint point)
{
    if (!m_previewView)
        return;
    CGRect b = bounds();
    // The cross-axis coordinate is exactly the midpoint, because layoutSubviews compares for
    // equality to tell whether the marker has been placed.
    if (m_orientation == COrientation::vertical)
        m_previewView->setCenter({ CGRectGetMidX(b), std::clamp(point.y, CGFloat(0), b.size.height) });
    else
        m_previewView->setCenter({ std::clamp(point.x, CGFloat(0), b.size.width), CGRectGetMidY(b) });
}

void ColorSlider::previewColorChanged()
{
    if (m_previewing)
        m_previewing->colorChangedTo(m_internalColor.toUIColor());
}

void ColorSlider::previewTransition(PreviewState state)
{
    if (m_previewing)
        m_previewing->transitionTo(state);
}

// --- Tracking ------------------------------------------------------------------------------------

bool ColorSlider::beginTrackingWithTouch(UITouch* touch, UIEvent* event)
{
    UIControl::beginTrackingWithTouch(touch, event);
    // Holds the slider until return: a preview or target called below may release the last other
    // reference to it.
    auto self = ref(this);
    m_internalColor = m_gradientView->gradient().colorAt(touchFraction(*touch));
    previewColorChanged();
    centerPreviewAt(touch->locationInView(this));
    previewTransition(PreviewState::active);
    sendActionsForControlEvents(UIControlEventTouchDown);
    sendActionsForControlEvents(UIControlEventValueChanged);
    return true;
}

bool ColorSlider::continueTrackingWithTouch(UITouch* touch, UIEvent* event)
{
    UIControl::continueTrackingWithTouch(touch, event);
    auto self = ref(this);
    bool inside = isTouchInside();
    m_internalColor = trackedColor(*touch, inside);
    previewColorChanged();
    // Coming back inside moves the marker again but doesn't return it to active. Outside, each
    // move repeats the activeFixed transition, so a preview must accept the same state several
    // times.
    if (inside)
        centerPreviewAt(touch->locationInView(this));
    else
        previewTransition(PreviewState::activeFixed);
    sendActionsForControlEvents(UIControlEventValueChanged);
    return true;
}

void ColorSlider::endTrackingWithTouch(UITouch* touch, UIEvent* event)
{
    UIControl::endTrackingWithTouch(touch, event);
    // UIKit may end tracking without a touch; the colour and preview then stay as they are and no
    // touch-up event is sent.
    if (!touch)
        return;
    auto self = ref(this);
    bool inside = isTouchInside();
    // The colour is worked out once more here but no value-changed follows, so a target that needs
    // the final colour must also listen for the touch-up events.
    m_internalColor = trackedColor(*touch, inside);
    if (m_previewing) {
        previewColorChanged();
        previewTransition(PreviewState::inactive);
    }
    sendActionsForControlEvents(inside ? UIControlEventTouchUpInside : UIControlEventTouchUpOutside);
}

void ColorSlider::cancelTrackingWithEvent(UIEvent* event)
{
    UIControl::cancelTrackingWithEvent(event);
    sendActionsForControlEvents(UIControlEventTouchCancel);
}

// --- Layout and touches --------------------------------------------------------------------------

void ColorSlider::layoutSubviews()
{
    UIControl::layoutSubviews();
    CGRect b = bounds();
    m_gradientView->setFrame(b);
    if (!m_previewView)
        return;
    CGPoint centre = m_previewView->center();
    // A change in the bar's thickness moves the midpoint and so makes this false again: a vertical
    // bar widened from 15 to 20 moves it from 7.5 to 10, and the marker is placed afresh from the
    // colour.
    bool placed = m_orientation == COrientation::vertical ? centre.x == CGRectGetMidX(b) : centre.y == CGRectGetMidY(b);
    if (placed) {
        if (autoresizesSubviews()) {
            CGRect marker = m_previewView->bounds();
            marker.size = m_orientation == COrientation::vertical ? CGSizeMake(b.size.width + 10, 25) : CGSizeMake(25, b.size.height + 10);
            // Setting the bounds rather than the frame resizes the marker around its centre, so it
            // stays placed and its position along the bar is kept.
            m_previewView->setBounds(marker);
        }
        return;
    }
    if (m_internalColor.hue == 0) {
        centerPreviewAt({ 0, 0 });
    } else {
        double p = colorFraction(m_internalColor);
        // Both coordinates are scaled by p, but centerPreviewAt uses only the one along the bar:
        // for 15 × 190 and p = 0.5, y becomes 95 and x is replaced by the midpoint.
        centerPreviewAt({ p * b.size.width, p * b.size.height });
    }
    // The marker is sized by the pass that finds it placed: ask for that pass now, so it never
    // shows at the size it had before it was placed.
    setNeedsLayout();
}

Ref<UIView> ColorSlider::hitTest(CGPoint point, const Ref<UIEvent>& event)
{
    if (isHidden())
        return UIControl::hitTest(point, event);
    CGRect b = bounds();
    // A negative inset enlarges the area. For a width of 15, min(-29, -20) = -29 adds 14.5 points
    // on each side; for a height of 190, min(146, -20) = -20 adds 10.
    CGFloat dx = std::min(b.size.width - 44, CGFloat(-20));
    CGFloat dy = std::min(b.size.height - 44, CGFloat(-20));
    CGRect area = CGRectInset(b, dx / 2, dy / 2);
    if (!CGRectContainsPoint(area, point))
        return UIControl::hitTest(point, event);
    auto subviews = this->subviews();
    // Later subviews lie in front, so the search runs backwards. The marker, with its interaction
    // off, normally yields no hit and lets the touch through to what is behind it.
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it) {
        if (auto hit = (*it)->hitTest((*it)->convertPointFromView(point, this), event))
            return hit;
    }
    // In the enlarged margin no subview claims the point, so the slider takes the touch itself.
    return ref(this);
}
