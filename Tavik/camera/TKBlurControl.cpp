/*
 * Assembles the button and turns UIControl's touch callbacks into its pressed and idle looks. Each
 * touch override calls UIControl first, so target-action keeps working, then runs the subclass
 * hook and last touchAnimate. Lift and cancel share touchSequenceEnded, so both leave the control
 * in the same state.
 */
#include <Tavik/camera/TKBlurControl.h>

#include <Tavik/ui/ViewLayout.h>

#include <UIKit/UIImage.h>

TKBlurControl::TKBlurControl(const std::string& icon, const UIColor& accent, CGFloat size)
    : UIControl(CGRectZero)
{
    setBackgroundColor(UIColor::clearColor());
    setClipsToBounds(true);

    blur = make<TKBlurView>(CGRectZero);
    // Touches must land on the control itself; an interactive blur on top of it would become the
    // hit view instead.
    blur->setUserInteractionEnabled(false);
    blur->setAlpha(0.8);
    addSubview(blur);
    layout(blur).fill();

    img = make<UIImageView>();
    img->setTintColor(accent);
    img->setContentMode(UIViewContentMode::scaleAspectFit);
    img->setImage(UIImage::systemImageNamed(icon));
    addSubview(img);
    layout(img).size(CGSizeMake(size, size));
    layout(img).x(centerXAnchor(), centerYAnchor());
}

void TKBlurControl::touchesBegan(const UITouchSet& touches, const Ref<UIEvent>& event)
{
    UIControl::touchesBegan(touches, event);
    touchBegan();
    if (animate)
        touchAnimate(true, nullptr);
}

void TKBlurControl::touchesEnded(const UITouchSet& touches, const Ref<UIEvent>& event)
{
    UIControl::touchesEnded(touches, event);
    touchSequenceEnded();
}

void TKBlurControl::touchesCancelled(const UITouchSet& touches, const Ref<UIEvent>& event)
{
    UIControl::touchesCancelled(touches, event);
    touchSequenceEnded();
}

void TKBlurControl::touchSequenceEnded()
{
    touchEnd();
    if (animate)
        touchAnimate(false, nullptr);
}

void TKBlurControl::touchAnimate(bool isHighlighted, std::function<void()>)
{
    // Both looks are absolute values, not steps from the current one, so repeated or interrupted
    // touches cannot add up: with scale 0.95, two presses in a row still give 0.95.
    CGAffineTransform target = isHighlighted ? CGAffineTransformMakeScale(scale, scale) : CGAffineTransformIdentity;
    double alphaValue = isHighlighted ? highlightAlpha : 1.0;

    setAlpha(alphaValue);
    if (img)
        img->setAlpha(alphaValue);

    // The block runs inside the call; only the transform becomes an animation.
    UIView::animateWithDuration(animationDuration, [this, target] { setTransform(target); });
}
