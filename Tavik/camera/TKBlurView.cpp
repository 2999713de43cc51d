/*
 * Sets up a blur that follows its owner's size through four edge constraints, so a view made with
 * a zero frame is filled as soon as it is laid out.
 */
#include <Tavik/camera/TKBlurView.h>

#include <UIKit/NSLayoutAnchor.h>
#include <UIKit/NSLayoutConstraint.h>
#include <UIKit/UIBlurEffect.h>

TKBlurView::TKBlurView(CGRect frame)
    : UIView(frame)
    , blurView(make<UIVisualEffectView>())
{
    setBackgroundColor(UIColor::clearColor());
    setClipsToBounds(true);

    insertSubview(blurView, 0);
    // Otherwise the blur's initial frame would become constraints of its own and conflict with the
    // four below.
    blurView->setTranslatesAutoresizingMaskIntoConstraints(false);
    blurView->topAnchor()->constraintEqualToAnchor(topAnchor(), 0)->setActive(true);
    blurView->leadingAnchor()->constraintEqualToAnchor(leadingAnchor(), 0)->setActive(true);
    blurView->trailingAnchor()->constraintEqualToAnchor(trailingAnchor(), 0)->setActive(true);
    blurView->bottomAnchor()->constraintEqualToAnchor(bottomAnchor(), 0)->setActive(true);

    blurView->setEffect(UIBlurEffect::effectWithStyle(UIBlurEffectStyle::dark));
}
