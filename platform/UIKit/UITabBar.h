#pragma once
// The bar of a tab bar controller: a view along the bottom of the window whose height is the
// device profile's tab bar height plus the bottom safe area (49 + 34 = 83 points on the
// default profile, 49 on "iphone-se"). It shows one item per tab; selecting is done by the
// controller (UITabBarController::setSelectedIndex), the bar only reflects it.
#include <UIKit/UITabBarItem.h>
#include <UIKit/UIView.h>

#include <vector>

class UITabBar : public UIView {
public:
    OBJC_CLASS(UITabBar, UIView)

    UITabBar();

    const std::vector<Ref<UITabBarItem>>& items() const { return m_items; }
    void setItems(std::vector<Ref<UITabBarItem>> items);
    Ref<UITabBarItem> selectedItem() const { return m_selectedItem; }
    void setSelectedItem(const Ref<UITabBarItem>& item) { m_selectedItem = item; }

    // The bar's height on the current profile.
    static CGFloat preferredHeight();
    CGSize sizeThatFits(CGSize size) const override;

private:
    std::vector<Ref<UITabBarItem>> m_items;
    Ref<UITabBarItem> m_selectedItem;
};
