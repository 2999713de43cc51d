#pragma once
// UINavigationController: a stack of pages under a navigation bar.
//
// The top page's view fills the area below the bar. push slides the new page in from the
// trailing edge over 0.35 s while the old one moves a third of the width the other way; pop
// runs the same in reverse. Appearance callbacks run as on the device: old viewWillDisappear:,
// new viewWillAppear:, (the slide), old viewDidDisappear:, new viewDidAppear:. A push or pop
// asked for during a slide first finishes the slide at once.
//
// The edge swipe: a finger that comes down within 20 points of the leading edge and moves
// mostly sideways drags the top page off with the finger; lifting past half the width (or
// flicking faster than 500 points per second) finishes the pop, otherwise the page slides back
// and the appearance callbacks are run the other way round.
//
// The bar shows the top page's title and a back button with the previous page's title.
// Main thread only.
#include <UIKit/UINavigationBar.h>
#include <UIKit/UIViewController.h>

#include <vector>

class UINavigationEdgePanRecognizer;
class UIPanGestureRecognizer;

class UINavigationController : public UIViewController {
public:
    OBJC_CLASS(UINavigationController, UIViewController)

    static constexpr double transitionDuration = 0.35;
    static constexpr CGFloat edgeWidth = 20;

    UINavigationController() = default;
    // initWithRootViewController: (a factory: the stack needs the controller owned).
    static Ref<UINavigationController> withRootViewController(const Ref<UIViewController>& root);

    const std::vector<Ref<UIViewController>>& viewControllers() const { return children(); }
    Ref<UIViewController> topViewController() const;
    void pushViewController(const Ref<UIViewController>& controller, bool animated);
    // The page popped, or null at the root.
    Ref<UIViewController> popViewControllerAnimated(bool animated);
    std::vector<Ref<UIViewController>> popToRootViewControllerAnimated(bool animated);
    bool isTransitioning() const { return m_transition.active; }

    const Ref<UINavigationBar>& navigationBar();
    // The frame a page's view gets: below the bar, to the bottom of the view.
    CGRect contentFrame();
    // A page's title changed: the bar follows.
    void titleDidChange();

    void loadView() override;
    void viewWillLayoutSubviews() override;

    // --- For the edge-swipe recogniser ---
    bool canBeginEdgeSwipe() const;
    void handleEdgeSwipe(UIPanGestureRecognizer& pan);

private:
    struct Transition {
        bool active = false;
        bool push = false;
        Ref<UIViewController> from, to;
        Ref<UIViewController> popped; // kept alive until the pop is over
    };

    void startTransition(const Ref<UIViewController>& from, const Ref<UIViewController>& to, bool push, bool animated,
        Ref<UIViewController> popped);
    void finishTransition(bool completed);
    void placeForTransition(double progress);
    void updateBar();
    bool onScreen() const;

    Ref<UINavigationBar> m_bar;
    Ref<UINavigationEdgePanRecognizer> m_edgePan;
    Transition m_transition;
    unsigned m_transitionGeneration = 0;
    bool m_interactive = false;
};
