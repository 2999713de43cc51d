// HUDIndicatorView: its size, the arrangement of icon and texts, and its positions.
//
// Arrangements (icon, title, message):
//   A  icon, title            title on up to 2 lines, centred, fitted to the compact width
//   B  icon, title, message   both fit the compact width: both centred, fitted to it
//   C  icon, title, message   either does not fit: both aligned to the leading side, fitted
//                             to the full width, starting after the icon
//      icon only
//   D  title                  up to 2 lines, centred, fitted to the full width
//   E  title, message         centred, fitted to the full width
// A message without a title is not shown.
#include <Tavik/indicator/HUDIndicatorView.h>

#include <UIKit/UIApplication.h>

#include <algorithm>
#include <cmath>

namespace {

// Changing the line count re-measures the label and asks the indicator for another layout:
// only when it changes, or the layout would never settle.
void setLines(UILabel& label, long lines)
{
    if (label.numberOfLines() != lines)
        label.setNumberOfLines(lines);
}

// Width w, the height the text needs at that width, the origin kept. (sizeToFit, then the
// width put back to w when the text asked for another.)
void fitLabel(UILabel& label, CGFloat width)
{
    CGRect frame = label.frame();
    CGSize fitted = label.sizeThatFits(CGSizeMake(width, frame.size.height));
    label.setFrame(CGRectMake(frame.origin.x, frame.origin.y, width, fitted.height));
}

void setLeft(UIView& view, CGFloat x)
{
    CGRect frame = view.frame();
    view.setFrame(CGRectMake(x, frame.origin.y, frame.size.width, frame.size.height));
}

void setTop(UIView& view, CGFloat y)
{
    CGRect frame = view.frame();
    view.setFrame(CGRectMake(frame.origin.x, y, frame.size.width, frame.size.height));
}

// Text alignment centre, horizontal centre on the indicator's middle.
void centre(UILabel& label, CGFloat width, CGFloat indicatorWidth)
{
    label.setTextAlignment(NSTextAlignment::center);
    fitLabel(label, width);
    setLeft(label, indicatorWidth / 2 - width / 2);
}

// The message under the title takes its alignment, width and left edge.
void likeTitle(UILabel& message, const UILabel& title)
{
    message.setTextAlignment(title.textAlignment());
    fitLabel(message, title.frame().size.width);
    setLeft(message, title.frame().origin.x);
}

} // namespace

CGSize HUDIndicatorView::sizeThatFits(CGSize) const
{
    CGFloat titleWidth = 0;
    CGFloat messageWidth = 0;
    if (titleLabel) {
        titleLabel->sizeToFit();
        titleWidth = titleLabel->frame().size.width;
    }
    if (subtitleLabel) {
        subtitleLabel->sizeToFit();
        messageWidth = subtitleLabel->frame().size.width;
    }
    CGFloat width = std::round(std::max(titleWidth, messageWidth) * titleAreaFactor);
    width = std::min(std::max(width, minimumAreaWidth), maximumAreaWidth);
    return CGSizeMake(width, areaHeight);
}

CGFloat HUDIndicatorView::iconEdge() const
{
    return layoutMargins().left + layout->iconSize.width;
}

CGFloat HUDIndicatorView::titlesCompactWidth() const
{
    CGFloat width = bounds().size.width;
    if (iconView)
        return width - 2 * (iconEdge() + spaceBetweenTitlesAndImage);
    return width - layoutMargins().left - layoutMargins().right;
}

CGFloat HUDIndicatorView::titlesFullWidth() const
{
    CGFloat width = bounds().size.width;
    if (iconView)
        return width - (iconEdge() + spaceBetweenTitlesAndImage) - layoutMargins().right - spaceBetweenTitlesAndImage;
    return width - layoutMargins().left - layoutMargins().right;
}

bool HUDIndicatorView::fits(UILabel* label) const
{
    if (!label)
        return true;
    setLines(*label, 1);
    // Measured, not resized: the fitting that follows gives the label its frame.
    return label->sizeThatFits(label->bounds().size).width < titlesCompactWidth();
}

void HUDIndicatorView::layoutSubviews()
{
    UIView::layoutSubviews();
    setLayoutMargins(layout->margins);
    CGRect bounds = this->bounds();
    CGFloat width = bounds.size.width;
    CGFloat height = bounds.size.height;
    CGFloat radius = height / 2;
    layer()->setCornerRadius(radius);
    backgroundView()->setFrame(bounds);
    backgroundView()->layer()->setCornerRadius(radius);

    UIEdgeInsets margins = layoutMargins();
    if (iconView) {
        CGSize iconSize = layout->iconSize;
        iconView->setFrame(CGRectMake(margins.left, height / 2 - iconSize.height / 2, iconSize.width, iconSize.height));
    }
    if (!titleLabel)
        return;
    UILabel& title = *titleLabel;
    UILabel* message = subtitleLabel.get();

    if (iconView && !message) {
        setLines(title, 2);
        centre(title, titlesCompactWidth(), width);
    } else if (iconView && fits(&title) && fits(message)) {
        centre(title, titlesCompactWidth(), width);
        likeTitle(*message, title);
    } else if (iconView) {
        bool rightToLeft = effectiveUserInterfaceLayoutDirection() == UIUserInterfaceLayoutDirection::rightToLeft;
        title.setTextAlignment(rightToLeft ? NSTextAlignment::right : NSTextAlignment::left);
        fitLabel(title, titlesFullWidth());
        setLeft(title, margins.left + layout->iconSize.width + spaceBetweenTitlesAndImage);
        likeTitle(*message, title);
    } else if (!message) {
        setLines(title, 2);
        centre(title, titlesFullWidth(), width);
    } else {
        centre(title, titlesFullWidth(), width);
        likeTitle(*message, title);
    }

    CGFloat titleHeight = title.frame().size.height;
    if (message) {
        CGFloat top = (height - (titleHeight + message->frame().size.height + spaceBetweenTitles)) / 2;
        setTop(title, top);
        setTop(*message, top + titleHeight + spaceBetweenTitles);
    } else {
        setTop(title, height / 2 - titleHeight / 2);
    }
}

CGAffineTransform HUDIndicatorView::toPresentPosition(Position position) const
{
    auto windows = UIApplication::sharedApplication()->windows();
    if (windows.empty() || !windows.front())
        return CGAffineTransformIdentity;
    const UIWindow& reference = *windows.front();
    CGFloat windowHeight = reference.frame().size.height;
    UIEdgeInsets safeArea = reference.safeAreaInsets();
    // The untransformed height (frame() would be the scaled one while hidden at the centre).
    CGFloat height = bounds().size.height;

    bool visible = position == Position::visible;
    switch (presentSide) {
    case HUDIndicatorPresentSide::top:
        return CGAffineTransformMakeTranslation(0, visible ? std::max<CGFloat>(safeArea.top, 20) - 3 + offset : -(safeArea.top + 50));
    case HUDIndicatorPresentSide::center: {
        CGAffineTransform moved = CGAffineTransformMakeTranslation(0, windowHeight / 2 - height / 2);
        return visible ? moved : CGAffineTransformScale(moved, 0.9, 0.9);
    }
    case HUDIndicatorPresentSide::bottom:
    default:
        return CGAffineTransformMakeTranslation(0,
            visible ? windowHeight - std::max<CGFloat>(safeArea.bottom, 20) - 3 - height - offset : windowHeight + safeArea.bottom + 50);
    }
}
