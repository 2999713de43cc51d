#pragma once
// A layer that fills its bounds with a gradient, above its background and below its sublayers.
// startPoint and endPoint are in unit coordinates of the bounds ((0, 0) top-left, (1, 1)
// bottom-right; (0.5, 0) → (0.5, 1) by default, top to bottom).
//  - axial: colours run along the line from start to end and extend flat beyond it.
//  - radial: an ellipse centred on startPoint whose radii reach endPoint's x and y.
// locations (0..1, ascending) place the colours; absent, they are spread evenly. A list whose
// length differs from the colours' is ignored (spread evenly), as on the device. One colour
// fills flat; none draws nothing. Colours blend in RGB.
#include <QuartzCore/CALayer.h>

#include <optional>
#include <vector>

enum class CAGradientLayerType { axial, radial };
inline constexpr CAGradientLayerType kCAGradientLayerAxial = CAGradientLayerType::axial;
inline constexpr CAGradientLayerType kCAGradientLayerRadial = CAGradientLayerType::radial;

class CAGradientLayer : public CALayer {
public:
    OBJC_CLASS(CAGradientLayer, CALayer)
    static Ref<CAGradientLayer> layer() { return make<CAGradientLayer>(); }

    const std::vector<CGColor>& colors() const { return m_g.colors; }
    void setColors(std::vector<CGColor> colors) { m_g.colors = std::move(colors); changed(); }
    const std::optional<std::vector<double>>& locations() const { return m_g.locations; }
    void setLocations(std::optional<std::vector<double>> locations) { m_g.locations = std::move(locations); changed(); }
    CGPoint startPoint() const { return m_g.startPoint; }
    void setStartPoint(const CGPoint& point) { m_g.startPoint = point; changed(); }
    CGPoint endPoint() const { return m_g.endPoint; }
    void setEndPoint(const CGPoint& point) { m_g.endPoint = point; changed(); }
    CAGradientLayerType type() const { return m_g.type; }
    void setType(CAGradientLayerType type) { m_g.type = type; changed(); }

    // The stops as drawn: (location, colour) pairs after the rules above.
    std::vector<std::pair<double, CGColor>> resolvedStops() const;

    // Adds startPoint and endPoint.
    CAValue valueForKeyPath(std::string_view keyPath) const override;
    bool setValueForKeyPath(std::string_view keyPath, const CAValue& value) override;

protected:
    Ref<CALayer> makeCopy() const override;

private:
    struct Gradient {
        std::vector<CGColor> colors;
        std::optional<std::vector<double>> locations;
        CGPoint startPoint { 0.5, 0 };
        CGPoint endPoint { 0.5, 1 };
        CAGradientLayerType type = CAGradientLayerType::axial;
    };
    Gradient m_g;
};
