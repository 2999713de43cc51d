/*
 * Draws a navigation bar from a title label, a back button and a hairline, which are created once
 * and then updated in place. The setters change text and visibility and request layout, and
 * layoutSubviews() then places everything from the bar's current bounds. A tap travels from the
 * button through a registered selector to backTapped(), which calls onBack if one is set.
 */
#include <UIKit/UINavigationBar.h>

#include <UIKit/UIButton.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIImage.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIWindow.h>

#include <algorithm>

namespace {

constexpr CGFloat backMaxWidth = 110; // longer previous titles read "Back"

UIColor barColour()
{
    return UIColor::dynamic(UIColor::colorWithRed(0.97, 0.97, 0.97, 0.94), UIColor::colorWithRed(0.11, 0.11, 0.12, 0.94));
}

} // namespace

void UINavigationBar::objcRegisterMethods(Class cls)
{
    // The selector name must match the one setBackTitle() passes to addTarget, or the tap finds no
    // method.
    objc::addMember<&UINavigationBar::backTapped>(cls, "_navigationBarBack");
}

UINavigationBar::UINavigationBar()
{
    setBackgroundColor(barColour());
    m_title = make<UILabel>();
    m_title->setFont(UIFont::systemFontOfSize(17, UIFontWeightSemibold));
    m_title->setTextColor(UIColor::labelColor());
    m_title->setTextAlignment(NSTextAlignment::center);
    addSubview(m_title);

    m_back = UIButton::buttonWithType(UIButtonType::system);
    m_back->setImage(UIImage::systemImageNamed("chevron.backward"), UIControlStateNormal);
    m_back->setHidden(true);
    addSubview(m_back);

    m_hairline = make<UIView>();
    m_hairline->setBackgroundColor(UIColor::separatorColor());
    addSubview(m_hairline);
}

void UINavigationBar::setTitle(const std::string& title)
{
    m_title->setText(title);
    setNeedsLayout();
}

void UINavigationBar::setBackTitle(std::optional<std::string> previousTitle)
{
    if (!previousTitle) {
        m_back->setHidden(true);
        return;
    }
    std::string title = previousTitle->empty() ? "Back" : *previousTitle;
    // A throwaway label measures the text in a practically unlimited size, so the width compared
    // with the limit is the full one, not a truncated one.
    UILabel probe;
    probe.setFont(UIFont::systemFontOfSize(17));
    probe.setText(title);
    if (probe.sizeThatFits(CGSizeMake(1e6, 1e6)).width > backMaxWidth)
        title = "Back";
    m_back->setTitle(title, UIControlStateNormal);
    m_back->setHidden(false);
    // The target is the bar itself: made owned by now (titles are set once the bar is in use).
    m_back->removeTarget(nullptr, nullptr, UIControlEventAllEvents);
    m_back->addTarget(ref(this), sel_registerName("_navigationBarBack"), UIControlEventTouchUpInside);
    setNeedsLayout();
}

void UINavigationBar::backTapped()
{
    if (onBack)
        onBack();
}

CGFloat UINavigationBar::preferredHeight() const
{
    UIWindow* window = windowPointer();
    CGFloat top = window ? window->windowSafeAreaInsets().top : 0;
    return top + barHeight;
}

void UINavigationBar::layoutSubviews()
{
    UIView::layoutSubviews();
    CGRect b = bounds();
    // The 44-point band sits at the bottom and the rest is left for the status bar: a height of 64
    // puts the band at y 20.
    CGFloat band = b.size.height - barHeight;
    m_hairline->setFrame(CGRectMake(0, b.size.height - 0.33, b.size.width, 0.33));
    CGFloat backWidth = 0;
    if (!m_back->isHidden()) {
        CGSize s = m_back->sizeThatFits(CGSizeMake(backMaxWidth + 40, barHeight));
        backWidth = std::min<CGFloat>(s.width, backMaxWidth + 40);
        m_back->setFrame(CGRectMake(8, band, backWidth, barHeight));
    }
    // The same margin is kept on both sides so the title stays centred in the bar, not in the
    // space left of the button. With a width of 320 and a back button 90 wide, side is 98 and the
    // title gets 124; without a button, side is 60 and it gets 200.
    CGFloat side = std::max<CGFloat>(backWidth + 8, 60);
    m_title->setFrame(CGRectMake(side, band, std::max<CGFloat>(0, b.size.width - 2 * side), barHeight));
}
