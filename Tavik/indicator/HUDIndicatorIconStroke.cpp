/*
 * Adds one animated line to a view by giving a new shape layer the path and animating its
 * strokeEnd.
 */
#include <Tavik/indicator/HUDIndicatorIconStroke.h>

#include <QuartzCore/CAAnimation.h>
#include <QuartzCore/CAMediaTimingFunction.h>

namespace HUDIndicatorIconStroke {

Ref<CAShapeLayer> add(UIView& view, CGPath path, double duration)
{
    auto shape = CAShapeLayer::layer();
    shape->setPath(std::move(path));
    shape->setFillColor(UIColor::clearColor().CGColor());
    // A CGColor does not follow appearance changes, so the tint is resolved for the view's current
    // style and stays fixed for this stroke.
    shape->setStrokeColor(view.tintColor().resolvedCGColor(view.traitCollection()->userInterfaceStyle()));
    shape->setLineWidth(lineWidth);
    shape->setLineCap(kCALineCapRound);
    shape->setLineJoin(kCALineJoinRound);
    // Starts undrawn; the animation changes only what is presented, so the model value is set to 1
    // separately below.
    shape->setStrokeEnd(0);
    view.layer()->addSublayer(shape);

    auto grow = CABasicAnimation::animationWithKeyPath("strokeEnd");
    grow->setDuration(duration);
    grow->setFromValue(0.0);
    grow->setToValue(1.0);
    grow->setTimingFunction(CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseInEaseOut));
    // The model keeps the line drawn once the animation is over.
    shape->setStrokeEnd(1);
    shape->addAnimation(grow, animationKey);
    return shape;
}

} // namespace HUDIndicatorIconStroke
