#pragma once
// UIViewController: owns a root view, loaded on first access of view(), and runs the lifecycle
// the device runs, always through the runtime so that methods hooked with MSHookMessageEx or
// added with class_addMethod are the ones called:
//
//   "viewDidLoad"                       once, after loadView
//   "viewWillAppear:" (bool animated)   before the view goes on screen
//   "viewDidAppear:"                    after it is on screen (after the transition)
//   "viewWillDisappear:" / "viewDidDisappear:"
//   "viewWillLayoutSubviews" / "viewDidLayoutSubviews"   around the root view's layoutSubviews
//   "traitCollectionDidChange:" (UITraitCollection* previous, null the first time)
//
// A C++ subclass overrides the virtuals of the same names (calling the base class is calling
// super); UIViewController registers member trampolines for them, so a hook installed on a
// subclass gets the previous implementation that ends in the subclass's override.
//
// Appearance callbacks are paired: a controller gets viewWillAppear: only when it is not
// appearing or appeared, and so on. Child controllers whose views are inside the parent's view
// get the parent's appearance callbacks after the parent's own.
//
// Presentation (UIViewControllerPresentation.cpp):
//  - The presenting controller is the root of the presenter's parent chain (a child presents
//    through its topmost parent). It owns what it presents (presentedViewController); the
//    presented controller sees it weakly (presentingViewController).
//  - Styles: fullScreen 0 and overFullScreen 5 cover the window; pageSheet 1 (also what
//    automatic -1, formSheet 2 and popover 7 resolve to) is inset from the top by the safe area
//    + 10 points with corner radius 10 and leaves the presenter visible; currentContext 3 reads
//    as fullScreen, overCurrentContext 6 and custom 4 as overFullScreen.
//  - The presented view is added to the window above everything. A full-screen presentation
//    removes the presenter's view from the window once the transition is over and the
//    presenter gets viewWillDisappear: before the transition and viewDidDisappear: after; for
//    the other styles the presenter gets no appearance calls.
//  - Transitions (animated): coverVertical slides the view up from below the window with an
//    ease-out curve, crossDissolve fades alpha 0 -> 1, both over 0.3 s of the process clock;
//    dismissal runs them backwards. Not animated: the same steps with zero duration, so
//    viewDidAppear: and the completion run on the next main-loop turn.
//  - Presenting while already presenting logs "Warning: Attempt to present <new> on <presenter>
//    which is already presenting <presented>" and does nothing; presenting from a controller
//    whose view is not in a window logs "Warning: Attempt to present <new> on <presenter> whose
//    view is not in the window hierarchy!" and does nothing (no completion either).
//
// Main thread only.
#include <UIKit/UIResponder.h>
#include <UIKit/UITraitCollection.h>
#include <UIKit/UIView.h>

#include <functional>
#include <string>
#include <vector>

class UITabBarController;
class UINavigationController;
class UITabBarItem;
class UIPresentationController;

enum class UIModalPresentationStyle : long {
    automatic = -2,
    none = -1,
    fullScreen = 0,
    pageSheet = 1,
    formSheet = 2,
    currentContext = 3,
    custom = 4,
    overFullScreen = 5,
    overCurrentContext = 6,
    popover = 7,
};

enum class UIModalTransitionStyle : long {
    coverVertical = 0,
    flipHorizontal = 1,
    crossDissolve = 2,
    partialCurl = 3,
};

using UIInterfaceOrientationMask = unsigned long;
inline constexpr UIInterfaceOrientationMask UIInterfaceOrientationMaskPortrait = 1 << 1;
inline constexpr UIInterfaceOrientationMask UIInterfaceOrientationMaskLandscapeLeft = 1 << 4;
inline constexpr UIInterfaceOrientationMask UIInterfaceOrientationMaskLandscapeRight = 1 << 3;
inline constexpr UIInterfaceOrientationMask UIInterfaceOrientationMaskPortraitUpsideDown = 1 << 2;
inline constexpr UIInterfaceOrientationMask UIInterfaceOrientationMaskAllButUpsideDown = (1 << 1) | (1 << 3) | (1 << 4);
inline constexpr UIInterfaceOrientationMask UIInterfaceOrientationMaskAll = (1 << 1) | (1 << 2) | (1 << 3) | (1 << 4);

class UIViewController : public UIResponder {
public:
    OBJC_CLASS_WITH_METHODS(UIViewController, UIResponder)

    UIViewController(); // init / initWithNibName:nil bundle:nil
    ~UIViewController() override;

    // --- The view ------------------------------------------------------------------------------
    // Loads the view on first access: loadView, then "viewDidLoad" through the runtime.
    const Ref<UIView>& view();
    bool isViewLoaded() const { return m_view != nullptr; }
    // Null when not loaded; never loads.
    const Ref<UIView>& viewIfLoaded() const { return m_view; }
    // Replaces the root view (null unloads it: the next view() loads again).
    void setView(const Ref<UIView>& view);
    // Makes the root view: a plain UIView the size of the screen. An override sets it with
    // setView() and does not call the base.
    virtual void loadView();
    void loadViewIfNeeded() { (void)view(); }

    // --- Lifecycle (see above; sent through the runtime) ---------------------------------
    virtual void viewDidLoad() { }
    virtual void viewWillAppear(bool animated) { }
    virtual void viewDidAppear(bool animated) { }
    virtual void viewWillDisappear(bool animated) { }
    virtual void viewDidDisappear(bool animated) { }
    virtual void viewWillLayoutSubviews() { }
    virtual void viewDidLayoutSubviews() { }
    virtual void traitCollectionDidChange(UITraitCollection* previous) { }

    // Begin/end an appearance transition by hand (containers); forwards to the children.
    void beginAppearanceTransition(bool isAppearing, bool animated);
    void endAppearanceTransition();
    bool isAppearing() const { return m_appearance == Appearance::appearing; }
    bool hasAppeared() const { return m_appearance == Appearance::appeared; }

    // --- Properties ----------------------------------------------------------------------------
    const std::string& title() const { return m_title; }
    void setTitle(std::string title);
    virtual bool prefersStatusBarHidden() const { return false; }
    virtual bool shouldAutorotate() const { return true; }
    virtual UIInterfaceOrientationMask supportedInterfaceOrientations() const { return UIInterfaceOrientationMaskPortrait; }
    UIUserInterfaceStyle overrideUserInterfaceStyle() const { return m_overrideStyle; }
    void setOverrideUserInterfaceStyle(UIUserInterfaceStyle style);
    // The view's traits when loaded, else the parent's or presenter's, else the device's.
    Ref<UITraitCollection> traitCollection() const;
    // Made on first access, titled with the controller's title.
    Ref<UITabBarItem> tabBarItem();
    void setTabBarItem(const Ref<UITabBarItem>& item);

    // --- Containment ---------------------------------------------------------------------------
    const std::vector<Ref<UIViewController>>& children() const { return m_children; }
    Ref<UIViewController> parentViewController() const { return m_parent.lock(); }
    // Adds a child (calls willMoveToParentViewController: on it); the caller adds its view and
    // then calls didMoveToParentViewController:.
    void addChildViewController(const Ref<UIViewController>& child);
    // Removes this controller from its parent (calls didMoveToParentViewController: null).
    void removeFromParentViewController();
    virtual void willMoveToParentViewController(UIViewController* parent) { }
    virtual void didMoveToParentViewController(UIViewController* parent) { }
    // The nearest ancestor (self excluded) that is a tab bar controller.
    Ref<UITabBarController> tabBarController() const;
    // The nearest navigation controller among the ancestors, or null.
    Ref<UINavigationController> navigationController() const;

    // --- Presentation --------------------------------------------------------------------
    using Completion = std::function<void()>;
    UIModalPresentationStyle modalPresentationStyle() const { return m_modalPresentationStyle; }
    void setModalPresentationStyle(UIModalPresentationStyle style) { m_modalPresentationStyle = style; }
    UIModalTransitionStyle modalTransitionStyle() const { return m_modalTransitionStyle; }
    void setModalTransitionStyle(UIModalTransitionStyle style) { m_modalTransitionStyle = style; }
    // The style a presentation of this controller uses (automatic resolved).
    UIModalPresentationStyle resolvedPresentationStyle() const;
    bool isModalInPresentation() const { return m_modalInPresentation; }
    void setModalInPresentation(bool modal) { m_modalInPresentation = modal; }

    void presentViewController(const Ref<UIViewController>& controller, bool animated, Completion completion = nullptr);
    // On a presenter: dismisses what it presents (and anything presented above that). On a
    // presented controller without presentations of its own: asks its presenter to dismiss it.
    // Nothing to dismiss: the completion is not run.
    void dismissViewControllerAnimated(bool animated, Completion completion = nullptr);
    Ref<UIViewController> presentedViewController() const { return m_presented; }
    Ref<UIViewController> presentingViewController() const;
    bool isBeingPresented() const { return m_beingPresented; }
    bool isBeingDismissed() const { return m_beingDismissed; }
    // Made when the controller is presented; null before.
    Ref<UIPresentationController> presentationController() const { return m_presentationController; }

    // UIResponder: the root view's superview, a presented controller's presenter.
    Ref<UIResponder> nextResponder() const override;
    UIResponder* nextResponderPointer() const override;
    std::string description() const override;

    // Framework internals: the appearance state, the trait announcement.
    enum class Appearance { disappeared, appearing, appeared, disappearing };
    Appearance appearance() const { return m_appearance; }
    void announceTraitsIfChanged(UIUserInterfaceStyle style);
    // Called by the root view around its layoutSubviews.
    void sendWillLayoutSubviews();
    void sendDidLayoutSubviews();

    // Sends each lifecycle message through the runtime.
    static void sendViewDidLoad(UIViewController* controller);
    static void sendViewWillAppear(UIViewController* controller, bool animated);
    static void sendViewDidAppear(UIViewController* controller, bool animated);
    static void sendViewWillDisappear(UIViewController* controller, bool animated);
    static void sendViewDidDisappear(UIViewController* controller, bool animated);
    static void sendTraitCollectionDidChange(NSObject* object, UITraitCollection* previous);

private:
    friend struct UIPresentation;

    Ref<UIView> m_view;
    std::string m_title;
    UIUserInterfaceStyle m_overrideStyle = UIUserInterfaceStyle::unspecified;
    std::optional<UIUserInterfaceStyle> m_announcedStyle;
    Ref<UITabBarItem> m_tabBarItem;

    std::vector<Ref<UIViewController>> m_children;
    Weak<UIViewController> m_parent;
    UIViewController* m_parentPointer = nullptr;

    Appearance m_appearance = Appearance::disappeared;
    bool m_appearanceAnimated = false;

    UIModalPresentationStyle m_modalPresentationStyle = UIModalPresentationStyle::automatic;
    UIModalTransitionStyle m_modalTransitionStyle = UIModalTransitionStyle::coverVertical;
    bool m_modalInPresentation = false;
    Ref<UIViewController> m_presented;
    Weak<UIViewController> m_presenting;
    bool m_beingPresented = false;
    bool m_beingDismissed = false;
    Ref<UIPresentationController> m_presentationController;
};
