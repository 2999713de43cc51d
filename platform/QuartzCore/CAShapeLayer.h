#pragma once
// A layer that draws a path in its bounds space: filled (fillColor, opaque black by default;
// clear for none) under fillRule, then stroked (strokeColor, clear = no stroke by default) with
// lineWidth, cap, join, miter limit and dash. strokeStart and strokeEnd (fractions 0..1 of the
// path's length) cut the stroke only; the fill always uses the whole path. The shape is drawn
// above the layer's background and contents and below its sublayers.
#include <CoreGraphics/CGContext.h>
#include <QuartzCore/CALayer.h>

#include <vector>

enum class CAShapeLayerFillRule { nonZero, evenOdd };
inline constexpr CAShapeLayerFillRule kCAFillRuleNonZero = CAShapeLayerFillRule::nonZero;
inline constexpr CAShapeLayerFillRule kCAFillRuleEvenOdd = CAShapeLayerFillRule::evenOdd;
inline constexpr CGLineCap kCALineCapButt = CGLineCap::butt;
inline constexpr CGLineCap kCALineCapRound = CGLineCap::round;
inline constexpr CGLineCap kCALineCapSquare = CGLineCap::square;
inline constexpr CGLineJoin kCALineJoinMiter = CGLineJoin::miter;
inline constexpr CGLineJoin kCALineJoinRound = CGLineJoin::round;
inline constexpr CGLineJoin kCALineJoinBevel = CGLineJoin::bevel;

class CAShapeLayer : public CALayer {
public:
    OBJC_CLASS(CAShapeLayer, CALayer)
    static Ref<CAShapeLayer> layer() { return make<CAShapeLayer>(); }

    const CGPath& path() const { return m_s.path; }
    void setPath(CGPath path) { m_s.path = std::move(path); changed(); }
    const CGColor& fillColor() const { return m_s.fillColor; }
    void setFillColor(const CGColor& color) { m_s.fillColor = color; changed(); }
    CAShapeLayerFillRule fillRule() const { return m_s.fillRule; }
    void setFillRule(CAShapeLayerFillRule rule) { m_s.fillRule = rule; changed(); }
    const CGColor& strokeColor() const { return m_s.strokeColor; }
    void setStrokeColor(const CGColor& color) { m_s.strokeColor = color; changed(); }
    CGFloat lineWidth() const { return m_s.lineWidth; }
    void setLineWidth(CGFloat width) { m_s.lineWidth = width; changed(); }
    CGLineCap lineCap() const { return m_s.lineCap; }
    void setLineCap(CGLineCap cap) { m_s.lineCap = cap; changed(); }
    CGLineJoin lineJoin() const { return m_s.lineJoin; }
    void setLineJoin(CGLineJoin join) { m_s.lineJoin = join; changed(); }
    CGFloat miterLimit() const { return m_s.miterLimit; }
    void setMiterLimit(CGFloat limit) { m_s.miterLimit = limit; changed(); }
    const std::vector<CGFloat>& lineDashPattern() const { return m_s.lineDashPattern; }
    void setLineDashPattern(std::vector<CGFloat> pattern) { m_s.lineDashPattern = std::move(pattern); changed(); }
    CGFloat lineDashPhase() const { return m_s.lineDashPhase; }
    void setLineDashPhase(CGFloat phase) { m_s.lineDashPhase = phase; changed(); }
    CGFloat strokeStart() const { return m_s.strokeStart; }
    void setStrokeStart(CGFloat start) { m_s.strokeStart = start; changed(); }
    CGFloat strokeEnd() const { return m_s.strokeEnd; }
    void setStrokeEnd(CGFloat end) { m_s.strokeEnd = end; changed(); }

    // Adds path, fillColor, strokeColor, lineWidth, miterLimit, lineDashPhase, strokeStart,
    // strokeEnd.
    CAValue valueForKeyPath(std::string_view keyPath) const override;
    bool setValueForKeyPath(std::string_view keyPath, const CAValue& value) override;

protected:
    Ref<CALayer> makeCopy() const override;

private:
    struct Shape {
        CGPath path;
        CGColor fillColor { 0, 0, 0, 1 };
        CAShapeLayerFillRule fillRule = CAShapeLayerFillRule::nonZero;
        CGColor strokeColor {};
        CGFloat lineWidth = 1;
        CGLineCap lineCap = CGLineCap::butt;
        CGLineJoin lineJoin = CGLineJoin::miter;
        CGFloat miterLimit = 10;
        std::vector<CGFloat> lineDashPattern;
        CGFloat lineDashPhase = 0;
        CGFloat strokeStart = 0;
        CGFloat strokeEnd = 1;
    };
    Shape m_s;
};
