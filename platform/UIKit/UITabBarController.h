#pragma once
// A container that shows one of its child controllers at a time, with the tab bar on top of it
// along the bottom. Each child's view fills the controller's view (it runs under the bar, as on
// the device); the bar is the last subview.
//
// Selecting another tab (setSelectedIndex / setSelectedViewController) while the controller is
// on screen runs, in order: old viewWillDisappear:, new viewWillAppear:, the view swap, old
// viewDidDisappear:, new viewDidAppear: (none of them animated). Selecting the selected tab does
// nothing; an index out of range is ignored with a log line.
//
// Main thread only.
#include <UIKit/UITabBar.h>
#include <UIKit/UIViewController.h>

class UITabBarController : public UIViewController {
public:
    OBJC_CLASS(UITabBarController, UIViewController)

    UITabBarController() = default;

    const std::vector<Ref<UIViewController>>& viewControllers() const { return children(); }
    // Replaces the tabs; the first one is selected.
    void setViewControllers(const std::vector<Ref<UIViewController>>& controllers);

    // NSNotFound-like -1 without tabs.
    long selectedIndex() const { return m_selectedIndex; }
    void setSelectedIndex(long index);
    Ref<UIViewController> selectedViewController() const;
    void setSelectedViewController(const Ref<UIViewController>& controller);

    const Ref<UITabBar>& tabBar();

    void loadView() override;
    void viewWillLayoutSubviews() override;

private:
    void layoutTabs();
    void showSelected();

    Ref<UITabBar> m_tabBar;
    long m_selectedIndex = -1;
};
