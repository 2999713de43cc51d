/*
 * Draws the capture button's ring and runs the grow and shrink animations around a recording. Both
 * constructors end in drawRing, which stores the ring in circleBorder for the highlight and for
 * animateRing to work on. beginRecordingAnimation creates the disc and keeps it in innerCircle,
 * and endRecordingAnimation takes that same disc away once it has shrunk. The disc moves through
 * view animation blocks, while the ring goes through animateRing with the matching duration.
 */
#include "ShutterRecordButton.h"

#include <Tavik/settings/TavikMananger.h>

#include <CoreGraphics/CGAffineTransform.h>
#include <QuartzCore/CAAnimation.h>
#include <QuartzCore/CAMediaTimingFunction.h>
#include <UIKit/UIColor.h>

ShutterRecordButton::ShutterRecordButton()
    : ShutterRecordButton(CGRectZero)
{
}

ShutterRecordButton::ShutterRecordButton(CGRect frame)
    : ShutterButton(frame)
{
    drawRing();
}

void ShutterRecordButton::drawRing()
{
    setBackgroundColor(UIColor::clearColor());

    auto ring = make<CALayer>();
    ring->setBackgroundColor(UIColor::clearColor().CGColor());
    ring->setBorderWidth(ringBorderWidth);
    ring->setBorderColor(TavikMananger::cameraRingColour().CGColor());
    CGRect area = bounds();
    ring->setBounds(area);
    ring->setPosition(CGPointMake(CGRectGetMidX(area), CGRectGetMidY(area)));
    // Half the width makes a full circle only for a square frame: a width of 80 gives a radius of
    // 40.
    ring->setCornerRadius(frame().size.width / 2);
    layer()->insertSublayerAtIndex(ring, 0);
    circleBorder = ring;
}

void ShutterRecordButton::setHighlighted(bool highlighted)
{
    ShutterButton::setHighlighted(highlighted);
    if (circleBorder)
        circleBorder->setOpacity(highlighted ? highlightedRingOpacity : 1.0f);
}

void ShutterRecordButton::beginRecordingAnimation()
{
    // With a side of 1 point, the scale factor is also the final diameter: discScale makes it 62.4
    // points wide.
    auto disc = make<UIView>(CGRectMake(0, 0, 1, 1));
    CGRect area = bounds();
    disc->setCenter(CGPointMake(CGRectGetMidX(area), CGRectGetMidY(area)));
    disc->setBackgroundColor(TavikMananger::cameraRecordingColour());
    disc->layer()->setCornerRadius(disc->frame().size.width / 2);
    disc->setClipsToBounds(true);
    addSubview(disc);
    innerCircle = disc;

    UIView::animateWithDuration(growDuration, 0, UIViewAnimationOptionCurveEaseOut, [disc] {
        disc->setTransform(CGAffineTransformMakeScale(discScale, discScale));
    }, nullptr);
    animateRing(growDuration, ringScale, recordingRingBorderWidth);
}

void ShutterRecordButton::endRecordingAnimation()
{
    // Held locally so that both blocks act on the disc present at this call, even if innerCircle
    // changes before the shrink completes. With no disc the blocks skip it, and the ring still
    // animates back.
    Ref<UIView> disc = innerCircle;
    Weak<ShutterRecordButton> weakSelf = ref(this);
    UIView::animateWithDuration(shrinkDuration, 0, UIViewAnimationOptionCurveEaseOut, [disc] {
        if (disc)
            disc->setTransform(CGAffineTransformMakeScale(1, 1));
    }, [weakSelf, disc](bool) {
        if (disc)
            disc->removeFromSuperview();
        // Only the disc this shrink acted on: a grow started meanwhile keeps its own.
        auto self = weakSelf.lock();
        if (self && self->innerCircle == disc)
            self->innerCircle = nullptr;
    });
    animateRing(shrinkDuration, 1.0, ringBorderWidth);
}

void ShutterRecordButton::animateRing(double duration, double scale, double borderWidth)
{
    if (!circleBorder)
        return;
    const CALayer& ring = *circleBorder;
    auto presented = ring.presentationLayer();
    // Starts from what is on screen, so reversing a half-finished grow continues from its current
    // size without a jump. Without a presentation layer the model values serve.
    const CALayer& from = presented ? *presented : ring;

    auto transform = CABasicAnimation::animationWithKeyPath("transform");
    transform->setFromValue(from.valueForKeyPath("transform"));
    transform->setToValue(CATransform3DMakeAffineTransform(CGAffineTransformMakeScale(scale, scale)));
    auto border = CABasicAnimation::animationWithKeyPath("borderWidth");
    border->setFromValue(from.valueForKeyPath("borderWidth"));
    border->setToValue(borderWidth);
    for (auto& animation : { transform, border }) {
        animation->setDuration(duration);
        animation->setTimingFunction(CAMediaTimingFunction::easeOut());
    }

    // An animation changes only what is shown and is removed when it ends, so without these model
    // values the ring would snap back to its former look.
    circleBorder->setAffineTransform(CGAffineTransformMakeScale(scale, scale));
    circleBorder->setBorderWidth(borderWidth);
    // The fixed keys make a new animation replace the one still running for that property, so a
    // grow and a shrink never compete.
    circleBorder->addAnimation(transform, "transform");
    circleBorder->addAnimation(border, "borderWidth");
}
