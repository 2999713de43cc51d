/*
 * Draws the slider's marker and moves it between its looks. transitionTo wraps applyState in an
 * animation, and applyState builds one transform from scaleAmounts and offset, so a new side,
 * distance or scale shows only when a state is next applied. layoutSubviews works from bounds,
 * which the transform leaves alone, so scaling does not disturb the corner radii.
 */
#include <Tavik/editor/ColorSlider/DefaultPreviewView.h>

#include <UIKit/UIFeedbackGenerator.h>

#include <algorithm>

DefaultPreviewView::DefaultPreviewView(Side side)
    : UIView(CGRectZero)
    , m_side(side)
{
    m_colorView = make<UIView>();
    m_colorView->setBackgroundColor(UIColor::redColor());
    setBackgroundColor(UIColor::whiteColor());
    CALayer& rim = *layer();
    rim.setShadowColor(UIColor::blackColor().CGColor());
    rim.setShadowRadius(3);
    rim.setShadowOpacity(0.2f);
    rim.setShadowOffset({ 2, 2 });
    // Clipping is set on the disc alone; on this view it would cut off the shadow, which falls
    // outside the bounds.
    m_colorView->setClipsToBounds(true);
    m_colorView->layer()->setBorderWidth(1);
    m_colorView->layer()->setBorderColor(UIColor::blackColor().colorWithAlphaComponent(0.1).CGColor());
    addSubview(m_colorView);
    calculateOffset();
}

void DefaultPreviewView::setSide(Side side)
{
    m_side = side;
    calculateOffset();
}

void DefaultPreviewView::setOffsetAmount(CGFloat amount)
{
    m_offsetAmount = amount;
    calculateOffset();
}

// Overwrites an offset that was set directly. With the default amount, side left gives (-50, 0).
void DefaultPreviewView::calculateOffset()
{
    switch (m_side) {
    case Side::left: offset = { -m_offsetAmount, 0 }; break;
    case Side::right: offset = { m_offsetAmount, 0 }; break;
    case Side::top: offset = { 0, -m_offsetAmount }; break;
    case Side::bottom: offset = { 0, m_offsetAmount }; break;
    }
}

void DefaultPreviewView::layoutSubviews()
{
    UIView::layoutSubviews();
    CGRect b = bounds();
    layer()->setCornerRadius(std::min(b.size.width, b.size.height) / 2);
    // A 30-point square gets radius 15 outside and, after the inset, a 24-point disc of radius 12,
    // so the rim is equally wide all round.
    CGRect disc = CGRectInset(b, 3, 3);
    m_colorView->setFrame(disc);
    m_colorView->layer()->setCornerRadius(std::min(disc.size.width, disc.size.height) / 2);
}

void DefaultPreviewView::colorChangedTo(const UIColor& color)
{
    m_colorView->setBackgroundColor(color);
}

void DefaultPreviewView::transitionTo(PreviewState state)
{
    auto self = ref(this);
    UIView::animateWithDuration(animationDuration, 0, UIViewAnimationOptionBeginFromCurrentState,
        [self, state] { self->applyState(state); }, nullptr);
    // m_lastState must still hold the previous state here, which is why it is updated last.
    if (hapticsEnabled) {
        if (m_lastState == PreviewState::activeFixed && state == PreviewState::inactive)
            make<UIImpactFeedbackGenerator>(UIImpactFeedbackStyle::light)->impactOccurred();
        else if (m_lastState == PreviewState::active && state == PreviewState::activeFixed)
            make<UIImpactFeedbackGenerator>(UIImpactFeedbackStyle::medium)->impactOccurred();
    }
    m_lastState = state;
}

void DefaultPreviewView::applyState(PreviewState state)
{
    m_colorView->layer()->setBorderWidth(state == PreviewState::inactive ? 0 : 1);
    auto found = scaleAmounts.find(state);
    CGFloat scale = found == scaleAmounts.end() ? 1.0 : found->second;
    CGAffineTransform transform = CGAffineTransformMakeScale(scale, scale);
    // The scale comes first in the concatenation: at scale 1.6 and offset -50 the marker moves 50
    // points, not 80.
    if (state == PreviewState::active)
        transform = CGAffineTransformConcat(transform, CGAffineTransformMakeTranslation(offset.x, offset.y));
    setTransform(transform);
}
