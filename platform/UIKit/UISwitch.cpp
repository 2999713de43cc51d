/*
 * Draws a fixed-size switch from a track view and a thumb view and flips it when a touch ends
 * inside. The colours and the thumb position all come from applyState, which reads the stored
 * value and tints, so each setter stores first and then calls it.
 */
#include <UIKit/UISwitch.h>

namespace {

constexpr CGFloat thumbInset = 2;
constexpr CGFloat thumbSide = UISwitch::height - 2 * thumbInset;

UIColor offTrackColor()
{
    return UIColor::dynamic(UIColor::colorWithRed(120 / 255.0, 120 / 255.0, 128 / 255.0, 0.16),
        UIColor::colorWithRed(120 / 255.0, 120 / 255.0, 128 / 255.0, 0.32));
}

} // namespace

UISwitch::UISwitch()
    : UIControl(CGRectMake(0, 0, width, height))
{
    build();
}

// Only the origin of the frame is used.
UISwitch::UISwitch(CGRect frame)
    : UIControl(CGRectMake(frame.origin.x, frame.origin.y, width, height))
{
    build();
}

void UISwitch::build()
{
    m_track = make<UIView>(CGRectMake(0, 0, width, height));
    // With interaction off here and on the thumb, touches land on the control itself.
    m_track->setUserInteractionEnabled(false);
    m_track->layer()->setCornerRadius(height / 2);
    addSubview(m_track);

    m_thumb = make<UIView>(CGRectMake(thumbInset, thumbInset, thumbSide, thumbSide));
    m_thumb->setUserInteractionEnabled(false);
    m_thumb->layer()->setCornerRadius(thumbSide / 2);
    m_thumb->layer()->setShadowOpacity(0.2f);
    m_thumb->layer()->setShadowRadius(2);
    m_thumb->layer()->setShadowOffset(CGSizeMake(0, 2));
    addSubview(m_thumb);
    applyState();
}

void UISwitch::applyState()
{
    m_track->setBackgroundColor(m_on ? m_onTint.value_or(UIColor::systemGreenColor()) : offTrackColor());
    m_thumb->setBackgroundColor(m_thumbTint.value_or(UIColor::whiteColor()));
    // With a 27-point thumb, x is 2 when off and 51 - 2 - 27 = 22 when on, which puts the centre
    // at 15.5 or 35.5.
    CGFloat x = m_on ? width - thumbInset - thumbSide : thumbInset;
    m_thumb->setCenter(CGPointMake(x + thumbSide / 2, height / 2));
}

void UISwitch::setOn(bool on, bool animated)
{
    if (on == m_on)
        return;
    m_on = on;
    // A switch outside a window changes at once, even if animation was asked for.
    if (animated && window())
        UIView::animateWithDuration(animationDuration, 0, UIViewAnimationOptionCurveEaseInOut, [this] { applyState(); }, nullptr);
    else
        applyState();
}

void UISwitch::setOnTintColor(std::optional<UIColor> color)
{
    m_onTint = std::move(color);
    applyState();
}

void UISwitch::setThumbTintColor(std::optional<UIColor> color)
{
    m_thumbTint = std::move(color);
    applyState();
}

void UISwitch::layoutSubviews()
{
    UIControl::layoutSubviews();
    // The control keeps its own size, whatever Auto Layout or the caller asked for.
    if (bounds().size != CGSizeMake(width, height)) {
        // Taking the centre first and putting it back keeps the switch in the middle of the frame
        // it was given.
        CGPoint c = center();
        setBounds(CGRectMake(0, 0, width, height));
        setCenter(c);
    }
}

void UISwitch::endTrackingWithTouch(UITouch* touch, UIEvent* event)
{
    UIControl::endTrackingWithTouch(touch, event);
    if (!isTouchInside())
        return;
    // The value changes before the event goes out, so handlers read the new state.
    setOn(!m_on, true);
    sendActionsForControlEvents(UIControlEventValueChanged);
}
