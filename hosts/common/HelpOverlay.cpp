/*
 * Builds the help as ordinary views: a dimming view that covers the window, and in it a box with a
 * title and two labels for each key binding. The rows are stacked from the top down by a running
 * y, each label measured at the inner width before it is placed. The box gets its height and
 * position only after the last row, when y is known.
 */
#include "HelpOverlay.h"

#include "WindowKeys.h"

#include <QuartzCore/CALayer.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIWindow.h>

#include <algorithm>

namespace HelpOverlay {

namespace {

constexpr double margin = 16;
constexpr double padding = 18;
constexpr double cornerRadius = 14;

// Makes a white label as tall as its wrapped text needs at this width. It sits at the origin until
// the caller moves it, keeping the height.
Ref<UILabel> label(const std::string& text, const Ref<UIFont>& font, double width)
{
    auto view = make<UILabel>();
    view->setText(text);
    view->setFont(font);
    view->setTextColor(UIColor::colorWithWhite(1, 1));
    // 0 lifts the line limit, so long text wraps instead of being cut off.
    view->setNumberOfLines(0);
    CGSize size = view->sizeThatFits(CGSizeMake(width, 10000));
    view->setFrame(CGRectMake(0, 0, width, size.height));
    return view;
}

} // namespace

Ref<UIView> show(UIWindow& window)
{
    CGRect bounds = window.bounds();
    auto overlay = make<UIView>(bounds);
    overlay->setBackgroundColor(UIColor::colorWithWhite(0, 0.45));
    overlay->setUserInteractionEnabled(false);

    // In a window 390 wide the box is 358 wide and its text 322.
    const double width = bounds.size.width - 2 * margin;
    const double inner = width - 2 * padding;
    auto box = make<UIView>(CGRectMake(margin, 0, width, 0));
    box->setBackgroundColor(UIColor::colorWithWhite(0.1, 0.92));
    box->layer()->setCornerRadius(cornerRadius);

    double y = padding;
    auto title = label("Keys of the device window", UIFont::boldSystemFontOfSize(19), inner);
    title->setFrame(CGRectMake(padding, y, inner, title->frame().size.height));
    box->addSubview(title);
    y += title->frame().size.height + 10;
    for (const auto& binding : WindowKeys::all()) {
        auto keys = label(binding.keys, UIFont::boldSystemFontOfSize(14), inner);
        keys->setFrame(CGRectMake(padding, y, inner, keys->frame().size.height));
        box->addSubview(keys);
        y += keys->frame().size.height + 1;
        auto meaning = label(binding.meaning, UIFont::systemFontOfSize(14), inner);
        meaning->setTextColor(UIColor::colorWithWhite(0.82, 1));
        meaning->setFrame(CGRectMake(padding, y, inner, meaning->frame().size.height));
        box->addSubview(meaning);
        y += meaning->frame().size.height + 8;
    }
    // The last row also added its gap of 8 to y, which is taken off again before the bottom
    // padding.
    double height = y + padding - 8;
    // Centred vertically, but never above the margin: a box taller than the window starts at 16
    // and runs off the bottom.
    box->setFrame(CGRectMake(margin, std::max(margin, (bounds.size.height - height) / 2), width, height));
    overlay->addSubview(box);
    window.addSubview(overlay);
    return overlay;
}

} // namespace HelpOverlay
