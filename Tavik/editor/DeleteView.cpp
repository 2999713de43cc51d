/*
 * Lays out the delete zone and switches its look. showIdleLook and showArmedLook write the same
 * five properties, so each fully replaces the other and may be called repeatedly. A property newly
 * changed in one has to be set in the other too, or it would stay behind after a switch.
 */
#include <Tavik/editor/DeleteView.h>

#include <Tavik/ui/ViewLayout.h>

#include <UIKit/UIFont.h>
#include <UIKit/UIImage.h>

DeleteView::DeleteView(CGRect frame)
    : TKBlurView(frame)
{
    deleteIcon = make<UIImageView>();
    deleteIcon->setContentMode(UIViewContentMode::scaleAspectFit);
    deleteIcon->setTintColor(UIColor::systemRedColor());
    deleteIcon->setImage(UIImage::systemImageNamed("trash"));
    addSubview(deleteIcon);
    layout(deleteIcon).size(CGSizeMake(30, 30));
    layout(deleteIcon).top(topAnchor(), 12);
    layout(deleteIcon).x(centerXAnchor());

    deleteLabel = make<UILabel>();
    deleteLabel->setTextAlignment(NSTextAlignment::center);
    deleteLabel->setTextColor(UIColor::whiteColor());
    deleteLabel->setFont(UIFont::systemFontOfSize(11, UIFontWeightSemibold));
    deleteLabel->setText("Drag here to remove");
    addSubview(deleteLabel);
    layout(deleteLabel).x(centerXAnchor());
    // The icon spans 12 to 42 and the label starts at 52, which leaves 28 points for the text in
    // an 80-point-high zone.
    layout(deleteLabel).top(deleteIcon->bottomAnchor(), 10);
}

void DeleteView::showIdleLook()
{
    blurView->setAlpha(1);
    setBackgroundColor(UIColor::clearColor());
    deleteIcon->setImage(UIImage::systemImageNamed("trash"));
    deleteIcon->setTintColor(UIColor::systemRedColor());
    deleteLabel->setText("Drag here to remove");
}

void DeleteView::showArmedLook()
{
    // The blur covers the view's own background, so it has to turn transparent for the red to
    // show.
    blurView->setAlpha(0);
    setBackgroundColor(UIColor::systemRedColor());
    deleteIcon->setImage(UIImage::systemImageNamed("trash.fill"));
    deleteIcon->setTintColor(UIColor::whiteColor());
    deleteLabel->setText("Release to remove");
}
