/*
 * Gives a shape layer its copying and its key-based access to values. The drawing properties sit
 * together in m_s, so a copy takes them in one assignment, and keys not handled here go on to
 * CALayer. A successful set stores the value and then calls changed(), as the setters in the class
 * do.
 */
#include <QuartzCore/CAShapeLayer.h>

Ref<CALayer> CAShapeLayer::makeCopy() const
{
    auto copy = make<CAShapeLayer>();
    copyLayerPropertiesTo(*copy);
    // Carries over the fill rule, caps, joins and dash pattern too, which have no key below.
    copy->m_s = m_s;
    return copy;
}

CAValue CAShapeLayer::valueForKeyPath(std::string_view key) const
{
    if (key == "path") return m_s.path;
    if (key == "fillColor") return m_s.fillColor;
    if (key == "strokeColor") return m_s.strokeColor;
    if (key == "lineWidth") return m_s.lineWidth;
    if (key == "miterLimit") return m_s.miterLimit;
    if (key == "lineDashPhase") return m_s.lineDashPhase;
    if (key == "strokeStart") return m_s.strokeStart;
    if (key == "strokeEnd") return m_s.strokeEnd;
    return CALayer::valueForKeyPath(key);
}

bool CAShapeLayer::setValueForKeyPath(std::string_view key, const CAValue& value)
{
    // Both helpers return false and leave the field untouched when the value holds another type; a
    // number must be held as a double.
    auto number = [&](CGFloat& field) {
        if (auto v = std::get_if<double>(&value)) {
            field = *v;
            changed();
            return true;
        }
        return false;
    };
    auto colour = [&](CGColor& field) {
        if (auto v = std::get_if<CGColor>(&value)) {
            field = *v;
            changed();
            return true;
        }
        return false;
    };
    if (key == "path") {
        if (auto v = std::get_if<CGPath>(&value)) {
            m_s.path = *v;
            changed();
            return true;
        }
        return false;
    }
    if (key == "fillColor") return colour(m_s.fillColor);
    if (key == "strokeColor") return colour(m_s.strokeColor);
    if (key == "lineWidth") return number(m_s.lineWidth);
    if (key == "miterLimit") return number(m_s.miterLimit);
    if (key == "lineDashPhase") return number(m_s.lineDashPhase);
    if (key == "strokeStart") return number(m_s.strokeStart);
    if (key == "strokeEnd") return number(m_s.strokeEnd);
    return CALayer::setValueForKeyPath(key, value);
}
