#pragma once
// The bar of a tab bar controller: a view along the bottom of the window whose height is the
// device profile's tab bar height plus the bottom safe area (49 + 34 = 83 points on the
// default profile, 49 on "iphone-se"). It shows one item per tab in equal columns across the
// 49-point band above the home indicator: the title, tinted when selected, grey otherwise, over
// a light bar with a hairline along its top. A tap on an item asks `onSelect` (the controller)
// to select it; the bar itself only reflects the selection it is given.
#include <UIKit/UITabBarItem.h>
#include <UIKit/UIView.h>

#include <functional>
#include <vector>

class UILabel;

class UITabBar : public UIView {
public:
    OBJC_CLASS(UITabBar, UIView)

    UITabBar();

    const std::vector<Ref<UITabBarItem>>& items() const { return m_items; }
    void setItems(std::vector<Ref<UITabBarItem>> items);
    Ref<UITabBarItem> selectedItem() const { return m_selectedItem; }
    void setSelectedItem(const Ref<UITabBarItem>& item);
    // Called with the index of the item a finger lifted on.
    std::function<void(size_t index)> onSelect;

    // The bar's height on the current profile.
    static CGFloat preferredHeight();
    CGSize sizeThatFits(CGSize size) const override;
    void layoutSubviews() override;
    void tintColorDidChange() override { updateLabels(); }
    void touchesEnded(const UITouchSet& touches, const Ref<UIEvent>& event) override;

private:
    void rebuildLabels();
    void updateLabels();

    Ref<UIView> m_hairline;
    std::vector<Ref<UILabel>> m_labels;
    std::vector<Ref<UITabBarItem>> m_items;
    Ref<UITabBarItem> m_selectedItem;
};
