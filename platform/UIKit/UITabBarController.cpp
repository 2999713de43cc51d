/*
 * Keeps one child controller per tab and shows the selected one's view beneath the tab bar. Bar
 * taps and both selection setters meet in setSelectedIndex, which swaps the views between the
 * begin and end appearance calls. The child list, the bar's items and m_selectedIndex share one
 * order, with -1 for no selection. Tabs may be set before the view loads; loadView then shows the
 * current selection.
 */
#include <UIKit/UITabBarController.h>

#include <UIKit/UIScreen.h>
#include <UIKit/private/UIKitLog.h>

void UITabBarController::loadView()
{
    // The view is set first because the steps below add to it and lay out inside it.
    setView(make<UIView>(UIScreen::mainScreen()->bounds()));
    (void)tabBar();
    // A tap on an item selects its tab; the bar does not keep the controller alive.
    m_tabBar->onSelect = [weak = Weak<UITabBarController>(ref(this))](size_t index) {
        if (auto controller = weak.lock())
            controller->setSelectedIndex(static_cast<long>(index));
    };
    view()->addSubview(m_tabBar);
    showSelected();
    layoutTabs();
}

const Ref<UITabBar>& UITabBarController::tabBar()
{
    // Made on first use, so setViewControllers can fill the bar before the view is loaded.
    if (!m_tabBar)
        m_tabBar = make<UITabBar>();
    return m_tabBar;
}

void UITabBarController::setViewControllers(const std::vector<Ref<UIViewController>>& controllers)
{
    bool onScreen = hasAppeared() || isAppearing();
    auto old = selectedViewController();
    // The outgoing tab hears the start of its disappearance before its view is removed and the end
    // only after it has been detached, and only if this controller is on screen.
    if (old && onScreen) {
        old->beginAppearanceTransition(false, false);
    }
    if (old && old->isViewLoaded())
        old->viewIfLoaded()->removeFromSuperview();
    for (auto child : children()) {
        child->willMoveToParentViewController(nullptr);
        child->removeFromParentViewController();
    }
    if (old && onScreen)
        old->endAppearanceTransition();

    std::vector<Ref<UITabBarItem>> items;
    for (auto& controller : controllers) {
        addChildViewController(controller);
        controller->didMoveToParentViewController(this);
        items.push_back(controller->tabBarItem());
    }
    tabBar()->setItems(items);
    // Replacing the tabs resets the selection to the first one, or to none for an empty list.
    m_selectedIndex = controllers.empty() ? -1 : 0;
    if (isViewLoaded()) {
        auto selected = selectedViewController();
        if (selected && onScreen)
            selected->beginAppearanceTransition(true, false);
        showSelected();
        layoutTabs();
        if (selected && onScreen)
            selected->endAppearanceTransition();
    }
}

Ref<UIViewController> UITabBarController::selectedViewController() const
{
    if (m_selectedIndex < 0 || m_selectedIndex >= static_cast<long>(children().size()))
        return nullptr;
    return children()[m_selectedIndex];
}

void UITabBarController::setSelectedViewController(const Ref<UIViewController>& controller)
{
    auto& tabs = children();
    for (size_t i = 0; i < tabs.size(); ++i) {
        if (tabs[i] == controller) {
            setSelectedIndex(static_cast<long>(i));
            return;
        }
    }
    UIKitPrivate::log("UITabBarController: the controller to select is not one of its tabs");
}

void UITabBarController::setSelectedIndex(long index)
{
    if (index < 0 || index >= static_cast<long>(children().size())) {
        UIKitPrivate::log("UITabBarController: no tab at index " + std::to_string(index));
        return;
    }
    if (index == m_selectedIndex)
        return;
    // Fetched before m_selectedIndex changes, since selectedViewController reads that index.
    auto old = selectedViewController();
    auto next = children()[index];
    bool onScreen = isViewLoaded() && (hasAppeared() || isAppearing());
    if (onScreen) {
        if (old)
            old->beginAppearanceTransition(false, false);
        next->beginAppearanceTransition(true, false);
    }
    // Only the view leaves the hierarchy; the old controller stays a child, so its tab can be
    // shown again.
    if (old && old->isViewLoaded())
        old->viewIfLoaded()->removeFromSuperview();
    m_selectedIndex = index;
    if (isViewLoaded()) {
        showSelected();
        layoutTabs();
        // Layout runs now, so the new tab's view is laid out before its appearance transition
        // ends.
        view()->layoutIfNeeded();
    }
    if (onScreen) {
        if (old)
            old->endAppearanceTransition();
        next->endAppearanceTransition();
    }
}

void UITabBarController::showSelected()
{
    auto selected = selectedViewController();
    // Uses m_tabBar directly, so the bar must exist by now: loadView creates it first, and the
    // other callers check that the view is loaded.
    m_tabBar->setSelectedItem(selected ? selected->tabBarItem() : nullptr);
    if (!selected)
        return;
    // Asking for the view here loads a tab on its first showing, not when the tabs are set.
    const Ref<UIView>& childView = selected->view();
    if (childView->superviewPointer() != view().get())
        view()->insertSubviewBelowSubview(childView, m_tabBar);
}

void UITabBarController::layoutTabs()
{
    if (!isViewLoaded())
        return;
    CGRect bounds = view()->bounds();
    CGFloat height = UITabBar::preferredHeight();
    // In a view 844 points tall, an 83-point bar sits at y = 761. The tab's view gets the full
    // bounds and runs on beneath the bar.
    m_tabBar->setFrame({ { bounds.origin.x, bounds.origin.y + bounds.size.height - height }, { bounds.size.width, height } });
    view()->bringSubviewToFront(m_tabBar);
    if (auto selected = selectedViewController())
        selected->view()->setFrame(bounds);
}

void UITabBarController::viewWillLayoutSubviews()
{
    UIViewController::viewWillLayoutSubviews();
    // Repeated on each layout pass, so the bar and the tab follow a change in the view's size.
    layoutTabs();
}
