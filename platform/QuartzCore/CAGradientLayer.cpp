/*
 * Turns the gradient's settings into drawable stops and opens its two end points to key paths,
 * leaving other keys to CALayer.
 */
#include <QuartzCore/CAGradientLayer.h>

Ref<CALayer> CAGradientLayer::makeCopy() const
{
    auto copy = make<CAGradientLayer>();
    copyLayerPropertiesTo(*copy);
    copy->m_g = m_g;
    return copy;
}

std::vector<std::pair<double, CGColor>> CAGradientLayer::resolvedStops() const
{
    std::vector<std::pair<double, CGColor>> stops;
    const auto& colors = m_g.colors;
    bool useLocations = m_g.locations && m_g.locations->size() == colors.size();
    for (std::size_t i = 0; i < colors.size(); ++i) {
        // Even spacing divides by the number of gaps: three colours land at 0, 0.5 and 1. One
        // colour has no gap, so it takes 0 instead of dividing by zero.
        double at = useLocations ? (*m_g.locations)[i] : colors.size() == 1 ? 0.0 : double(i) / double(colors.size() - 1);
        stops.emplace_back(at, colors[i]);
    }
    return stops;
}

CAValue CAGradientLayer::valueForKeyPath(std::string_view key) const
{
    if (key == "startPoint") return m_g.startPoint;
    if (key == "endPoint") return m_g.endPoint;
    return CALayer::valueForKeyPath(key);
}

bool CAGradientLayer::setValueForKeyPath(std::string_view key, const CAValue& value)
{
    if (key == "startPoint" || key == "endPoint") {
        auto v = std::get_if<CGPoint>(&value);
        // A value of another kind is refused before anything is written, so no change is reported.
        if (!v)
            return false;
        (key == "startPoint" ? m_g.startPoint : m_g.endPoint) = *v;
        changed();
        return true;
    }
    return CALayer::setValueForKeyPath(key, value);
}
