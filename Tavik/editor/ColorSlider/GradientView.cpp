/*
 * Shows a Gradient through the view's own backing layer, which layerClass makes a CAGradientLayer.
 * The saturation and inset setters go through rebuildGradient, which replaces the stops and marks
 * the view for display; displayLayer later hands them to the layer. Corner rounding runs
 * separately, in the layout pass.
 */
#include <Tavik/editor/ColorSlider/GradientView.h>

#include <QuartzCore/CAGradientLayer.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

// The initial gradient repeats the default saturation and insets of the fields. The two must
// agree, or the first setter call would also change the values it was not given.
GradientView::GradientView(COrientation orientation)
    : UIView(CGRectZero)
    , m_gradient(Gradient::standard(1.0, 0.15, 0.15))
    , m_orientation(orientation)
{
    setBackgroundColor(UIColor::clearColor());
    setUserInteractionEnabled(false);
    CAGradientLayer& layer = gradientLayer();
    layer.setMasksToBounds(true);
    layer.setBorderColor(UIColor::whiteColor().CGColor());
    layer.setBorderWidth(2);
    if (orientation == COrientation::horizontal) {
        layer.setStartPoint({ 0, 0.5 });
        layer.setEndPoint({ 1, 0.5 });
    } else {
        layer.setStartPoint({ 0.5, 0 });
        layer.setEndPoint({ 0.5, 1 });
    }
    setNeedsDisplay();
}

Class GradientView::layerClass() const
{
    return CAGradientLayer::classObject();
}

// Ends the process if the backing layer is of another class, as it would be in a subclass whose
// layerClass returns something else.
CAGradientLayer& GradientView::gradientLayer() const
{
    auto* gradient = dynamic_cast<CAGradientLayer*>(layer().get());
    if (!gradient) {
        std::fputs("Layer must be a gradient layer.\n", stderr);
        std::abort();
    }
    return *gradient;
}

// Switching this off keeps the last radius, because the layout pass then returns before touching
// it.
void GradientView::setAutomaticallyAdjustsCornerRadius(bool adjusts)
{
    m_automaticallyAdjustsCornerRadius = adjusts;
    setNeedsLayout();
}

void GradientView::setSaturation(double saturation)
{
    m_saturation = saturation;
    rebuildGradient();
}

void GradientView::setWhiteInset(double inset)
{
    m_whiteInset = inset;
    rebuildGradient();
}

void GradientView::setBlackInset(double inset)
{
    m_blackInset = inset;
    rebuildGradient();
}

void GradientView::rebuildGradient()
{
    m_gradient = Gradient::standard(m_saturation, m_whiteInset, m_blackInset);
    setNeedsDisplay();
}

void GradientView::layoutSubviews()
{
    UIView::layoutSubviews();
    if (!m_automaticallyAdjustsCornerRadius)
        return;
    CGRect b = bounds();
    CGFloat radius = std::min(b.size.width, b.size.height) / 2;
    if (layer()->cornerRadius() != radius)
        layer()->setCornerRadius(radius);
}

bool GradientView::displayLayer(CALayer&)
{
    std::vector<CGColor> colors;
    colors.reserve(m_gradient.colors.size());
    for (const HSBColor& color : m_gradient.colors)
        colors.push_back(color.toUIColor().CGColor());
    CAGradientLayer& layer = gradientLayer();
    // Colours and locations are parallel lists: entry i of both must describe the same stop.
    layer.setColors(std::move(colors));
    layer.setLocations(m_gradient.locations);
    return true;
}
