#include <UIKit/UITabBar.h>

#include <UIKit/UIDeviceProfile.h>
#include <UIKit/UIScreen.h>

UITabBar::UITabBar()
    : UIView(CGRectMake(0, 0, UIScreen::mainScreen()->bounds().size.width, preferredHeight()))
{
    setBackgroundColor(UIColor::systemBackgroundColor());
}

void UITabBar::setItems(std::vector<Ref<UITabBarItem>> items)
{
    m_items = std::move(items);
    if (m_selectedItem && std::find(m_items.begin(), m_items.end(), m_selectedItem) == m_items.end())
        m_selectedItem = nullptr;
    setNeedsDisplay();
}

CGFloat UITabBar::preferredHeight()
{
    return UIDeviceProfile::current().tabBarFrameHeight();
}

CGSize UITabBar::sizeThatFits(CGSize size) const
{
    return { size.width, preferredHeight() };
}
