/*
 * Builds the overlay once, blur first and label on top; the number shown and the fading in and out
 * are driven from outside through countLabel and the view's alpha.
 */
#include <Tavik/camera/CountdownView.h>

#include <Tavik/ui/ViewLayout.h>

#include <UIKit/UIBlurEffect.h>
#include <UIKit/UIFont.h>

CountdownView::CountdownView(CGRect frame)
    : UIView(frame)
    , blurView(make<UIVisualEffectView>())
{
    setBackgroundColor(UIColor::clearColor());
    setClipsToBounds(true);

    insertSubview(blurView, 0);
    layout(blurView).fill();
    blurView->setEffect(UIBlurEffect::effectWithStyle(UIBlurEffectStyle::dark));

    countLabel = make<UILabel>();
    countLabel->setTextAlignment(NSTextAlignment::center);
    countLabel->setTextColor(UIColor::systemOrangeColor());
    countLabel->setFont(UIFont::systemFontOfSize(fontSize, UIFontWeightBlack));
    addSubview(countLabel);
    // Only the centre is fixed, so the label takes its size from its text and both "15" and "5"
    // stay in the middle.
    layout(countLabel).x(centerXAnchor(), centerYAnchor());
}
