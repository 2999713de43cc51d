/*
 * Shows a row of equal-width title labels, one per item, and turns a lifted finger into an item
 * index for onSelect. A tap does not change the bar's own selection; the owner answers through
 * setSelectedItem, which recolours the labels. Labels and items are parallel vectors matched by
 * index, so replacing the items rebuilds the labels.
 */
#include <UIKit/UITabBar.h>

#include <UIKit/UIDeviceProfile.h>
#include <UIKit/UIFont.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UITouch.h>

#include <algorithm>

namespace {

// The band that holds the items; below it is the home indicator's safe area.
constexpr CGFloat kItemBandHeight = 49;

} // namespace

UITabBar::UITabBar()
    : UIView(CGRectMake(0, 0, UIScreen::mainScreen()->bounds().size.width, preferredHeight()))
{
    setBackgroundColor(UIColor::secondarySystemBackgroundColor());
    m_hairline = make<UIView>(CGRectMake(0, 0, bounds().size.width, 0.33));
    m_hairline->setBackgroundColor(UIColor::separatorColor());
    addSubview(m_hairline);
}

void UITabBar::setItems(std::vector<Ref<UITabBarItem>> items)
{
    m_items = std::move(items);
    // The selection survives only if the same item object is in the new list.
    if (m_selectedItem && std::find(m_items.begin(), m_items.end(), m_selectedItem) == m_items.end())
        m_selectedItem = nullptr;
    rebuildLabels();
}

void UITabBar::setSelectedItem(const Ref<UITabBarItem>& item)
{
    // The item is not checked against the list; one that is absent leaves every label grey.
    m_selectedItem = item;
    updateLabels();
}

void UITabBar::rebuildLabels()
{
    for (auto& label : m_labels)
        label->removeFromSuperview();
    m_labels.clear();
    for (const auto& item : m_items) {
        auto label = make<UILabel>();
        label->setText(item->title());
        label->setFont(UIFont::systemFontOfSize(10, UIFontWeightMedium));
        label->setTextAlignment(NSTextAlignment::center);
        label->setUserInteractionEnabled(false);
        addSubview(label);
        m_labels.push_back(label);
    }
    // New labels have neither selection colour nor frame yet: the colour is set here, the frame in
    // the next layout pass.
    updateLabels();
    setNeedsLayout();
}

void UITabBar::updateLabels()
{
    for (size_t i = 0; i < m_labels.size(); ++i)
        m_labels[i]->setTextColor(m_items[i] == m_selectedItem ? tintColor() : UIColor::systemGrayColor());
}

void UITabBar::layoutSubviews()
{
    CGRect b = bounds();
    m_hairline->setFrame(CGRectMake(0, 0, b.size.width, 0.33));
    if (m_labels.empty())
        return;
    CGFloat column = b.size.width / static_cast<CGFloat>(m_labels.size());
    for (size_t i = 0; i < m_labels.size(); ++i)
        m_labels[i]->setFrame(CGRectMake(column * static_cast<CGFloat>(i), 0, column, kItemBandHeight));
}

void UITabBar::touchesEnded(const UITouchSet& touches, const Ref<UIEvent>& event)
{
    UIView::touchesEnded(touches, event);
    if (touches.empty() || m_items.empty() || !onSelect)
        return;
    CGPoint point = (*touches.begin())->locationInView(this);
    // Touches below the band, over the home indicator's area, are ignored. A bar of zero width
    // also returns here, so the division below never sees a zero width.
    if (point.y < 0 || point.y >= kItemBandHeight || point.x < 0 || point.x >= bounds().size.width)
        return;
    // On a 400-point bar with 4 items each column is 100 points, so x = 250 gives index 2.
    auto index = static_cast<size_t>(point.x / (bounds().size.width / static_cast<CGFloat>(m_items.size())));
    // The cap guards against rounding that could push a touch at the far right edge one past the
    // last item.
    onSelect(std::min(index, m_items.size() - 1));
}

CGFloat UITabBar::preferredHeight()
{
    return UIDeviceProfile::current().tabBarFrameHeight();
}

CGSize UITabBar::sizeThatFits(CGSize size) const
{
    return { size.width, preferredHeight() };
}
