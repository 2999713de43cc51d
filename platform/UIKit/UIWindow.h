#pragma once
// UIWindow: the root of a view tree on screen. A window is a view whose frame is in screen
// points (the screen's bounds by default); its subviews' window() is it.
//
//  - rootViewController: setting it removes the old root's view and adds the new root's view
//    filling the window (resized with it). When the window is visible the old root gets
//    viewWillDisappear:/viewDidDisappear: and the new one viewWillAppear:, a layout pass, then
//    viewDidAppear:.
//  - A window starts hidden. makeKeyAndVisible shows it (running the root's appearance the
//    first time), makes it the application's key window and adds it to the application's
//    windows.
//  - safeAreaInsets are the current device profile's (47 / 34 on the default profile).
//  - sendEvent: hands a touch event to the event dispatcher (UIEventDispatch.h).
//  - overrideUserInterfaceStyle on a window changes the traits of everything in it.
//
// Main thread only.
#include <UIKit/UIView.h>

class UIScreen;
class UIViewController;

using UIWindowLevel = CGFloat;
inline constexpr UIWindowLevel UIWindowLevelNormal = 0;
inline constexpr UIWindowLevel UIWindowLevelStatusBar = 1000;
inline constexpr UIWindowLevel UIWindowLevelAlert = 2000;

class UIWindow : public UIView {
public:
    OBJC_CLASS(UIWindow, UIView)

    UIWindow(); // the screen's bounds
    explicit UIWindow(CGRect frame);
    ~UIWindow() override;

    Ref<UIViewController> rootViewController() const { return m_rootViewController; }
    void setRootViewController(const Ref<UIViewController>& controller);

    void makeKeyAndVisible();
    void makeKeyWindow();
    bool isKeyWindow() const;
    UIWindowLevel windowLevel() const { return m_windowLevel; }
    void setWindowLevel(UIWindowLevel level) { m_windowLevel = level; }
    Ref<UIScreen> screen() const;

    // The device profile's insets (the window spans the screen).
    UIEdgeInsets windowSafeAreaInsets() const;

    // Delivers a touch event (see UIEventDispatch.h).
    virtual void sendEvent(const Ref<UIEvent>& event);

    // The topmost presented controller of the root (the root when nothing is presented).
    Ref<UIViewController> topPresentedViewController() const;

    // Framework internal: the window was shown; appearance of the root runs once.
    void windowDidBecomeVisible();

    // UIView
    Ref<UIResponder> nextResponder() const override;
    UIResponder* nextResponderPointer() const override;
    void layoutSubviews() override;

private:
    Ref<UIViewController> m_rootViewController;
    UIWindowLevel m_windowLevel = UIWindowLevelNormal;
};
