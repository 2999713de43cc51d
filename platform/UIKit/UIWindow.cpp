/*
 * Ties a view tree to the application and the frame loop. makeKeyAndVisible makes the window key,
 * unhides it and runs windowDidBecomeVisible, which tells the application, refreshes traits and
 * brings the root controller on. That method and setRootViewController both put a layout pass
 * before the end of an appearance transition, so the end callbacks run after layout.
 */
#include <UIKit/UIWindow.h>

#include <UIKit/UIApplication.h>
#include <UIKit/UIDeviceProfile.h>
#include <UIKit/UIEventDispatch.h>
#include <UIKit/UIFrameLoop.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UIViewController.h>

UIWindow::UIWindow()
    : UIWindow(UIScreen::mainScreen()->bounds())
{
}

UIWindow::UIWindow(CGRect frame)
    : UIView(frame)
{
    setHidden(true);
    UIFrameLoop::install();
}

UIWindow::~UIWindow()
{
    UIApplication::sharedApplication()->windowWillBeDestroyed(this);
}

void UIWindow::setRootViewController(const Ref<UIViewController>& controller)
{
    if (controller == m_rootViewController)
        return;
    // Holds the old controller past the reassignment below, since its transition is ended only
    // after the new view is in place and laid out.
    Ref<UIViewController> old = m_rootViewController;
    bool visible = !isHidden();
    if (old && visible)
        old->beginAppearanceTransition(false, false);
    // viewIfLoaded avoids creating a view just to remove it, and the superview check leaves the
    // view alone if it has since moved elsewhere.
    if (old && old->viewIfLoaded() && old->viewIfLoaded()->superviewPointer() == this)
        old->viewIfLoaded()->removeFromSuperview();
    m_rootViewController = controller;
    if (controller) {
        const Ref<UIView>& view = controller->view();
        view->setFrame(bounds());
        view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        // Index 0 puts the root's view behind subviews added directly to the window.
        insertSubview(view, 0);
        if (visible)
            controller->beginAppearanceTransition(true, false);
    }
    layoutIfNeeded();
    if (old && visible)
        old->endAppearanceTransition();
    if (controller && visible)
        controller->endAppearanceTransition();
}

void UIWindow::makeKeyAndVisible()
{
    makeKeyWindow();
    if (isHidden()) {
        setHidden(false);
        windowDidBecomeVisible();
    }
}

void UIWindow::windowDidBecomeVisible()
{
    UIApplication::sharedApplication()->windowBecameVisible(this);
    updateTraitsIfNeeded();
    auto root = m_rootViewController;
    if (root && !root->hasAppeared())
        root->beginAppearanceTransition(true, false);
    layoutIfNeeded();
    if (root)
        root->endAppearanceTransition();
    UIFrameLoop::setNeedsFrame();
}

void UIWindow::makeKeyWindow()
{
    UIApplication::sharedApplication()->windowBecameKey(this);
}

bool UIWindow::isKeyWindow() const
{
    return UIApplication::sharedApplication()->keyWindowPointer() == this;
}

Ref<UIScreen> UIWindow::screen() const
{
    return UIScreen::mainScreen();
}

UIEdgeInsets UIWindow::windowSafeAreaInsets() const
{
    return UIDeviceProfile::current().safeAreaInsets;
}

void UIWindow::sendEvent(const Ref<UIEvent>& event)
{
    UIEventDispatchSendEvent(*this, event);
}

Ref<UIViewController> UIWindow::topPresentedViewController() const
{
    Ref<UIViewController> top = m_rootViewController;
    // Follows the chain of presentations: if the root presents A and A presents B, the result is
    // B. Without a root it is null.
    while (top && top->presentedViewController())
        top = top->presentedViewController();
    return top;
}

UIResponder* UIWindow::nextResponderPointer() const
{
    return UIApplication::sharedApplication().get();
}

Ref<UIResponder> UIWindow::nextResponder() const
{
    return UIApplication::sharedApplication();
}

void UIWindow::layoutSubviews()
{
}
