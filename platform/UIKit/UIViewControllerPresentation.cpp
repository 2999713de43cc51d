// Modal presentation and dismissal (the model is in UIViewController.h).
#include <UIKit/UIViewController.h>

#include <QuartzCore/CALayer.h>
#include <UIKit/UIApplication.h>
#include <UIKit/UIPresentationController.h>
#include <UIKit/UIWindow.h>
#include <UIKit/private/UIKitLog.h>
#include <UIKit/private/UISheetDismissal.h>

namespace {

// In seconds, for both directions and both kinds of transition; an unanimated one passes 0
// instead.
constexpr double kTransitionDuration = 0.3;
constexpr double kSheetTopGap = 10;
constexpr double kSheetCornerRadius = 10;

// Climbs until a controller has no parent, and returns the argument itself if it has none. The
// result is a plain pointer, so callers that need it beyond the call wrap it in a Ref.
UIViewController* rootOfParentChain(UIViewController* controller)
{
    while (auto parent = controller->parentViewController())
        controller = parent.get();
    return controller;
}

// Decides whether the presenter takes part at all: only a covered presenter gets appearance calls
// and has its view taken out of the window.
bool coversPresenter(const UIViewController& presented)
{
    return presented.resolvedPresentationStyle() == UIModalPresentationStyle::fullScreen;
}

CGRect presentedFrame(const UIViewController& presented, const UIWindow& window)
{
    CGRect bounds = window.bounds();
    if (presented.resolvedPresentationStyle() != UIModalPresentationStyle::pageSheet)
        return bounds;
    // With a 390 by 844 window and a top inset of 47, top is 57 and the sheet is 390 by 787,
    // starting at y 57 and reaching the bottom edge.
    double top = window.windowSafeAreaInsets().top + kSheetTopGap;
    return { { bounds.origin.x, bounds.origin.y + top }, { bounds.size.width, bounds.size.height - top } };
}

// The transition's off-screen state of the presented view, and its on-screen state.
void applyHiddenState(UIView& view, const UIViewController& presented, const UIWindow& window)
{
    // Every style other than crossDissolve slides, flipHorizontal and partialCurl included. The
    // shift is the full window height, so even a sheet that starts at y 57 in an 844 point window
    // ends up at 901, below the edge.
    if (presented.modalTransitionStyle() == UIModalTransitionStyle::crossDissolve)
        view.setAlpha(0);
    else
        view.setTransform(CGAffineTransformMakeTranslation(0, window.bounds().size.height));
}

// Must undo exactly the property applyHiddenState() changed, so both have to test the style in the
// same way.
void applyShownState(UIView& view, const UIViewController& presented)
{
    if (presented.modalTransitionStyle() == UIModalTransitionStyle::crossDissolve)
        view.setAlpha(1);
    else
        view.setTransform(CGAffineTransformIdentity);
}

UIViewAnimationOptions transitionCurve(const UIViewController& presented)
{
    return presented.modalTransitionStyle() == UIModalTransitionStyle::crossDissolve ? UIViewAnimationOptionCurveEaseInOut
                                                                                     : UIViewAnimationOptionCurveEaseOut;
}

} // namespace

// Holds the presentation steps as static functions and is a friend of UIViewController, since they
// change its private links and flags. A presentation is a pair of links, m_presented on the
// presenter and m_presenting on the presented controller, set in present() and cleared in
// finishDismissal().
struct UIPresentation {
    static void present(UIViewController& requester, const Ref<UIViewController>& presented, bool animated,
        UIViewController::Completion completion)
    {
        if (!presented)
            return;
        // The request moves to the outermost container, so two children of one container share a
        // single presentation slot.
        UIViewController* presenter = rootOfParentChain(&requester);
        if (presenter->m_presented) {
            UIKitPrivate::log("Warning: Attempt to present " + presented->description() + " on " + presenter->description()
                + " which is already presenting " + presenter->m_presented->description());
            return;
        }
        // A controller can have only one presenter, and presenting itself would make the
        // m_presented chain a loop that topOf() never leaves. As with the other refusals, the
        // completion is dropped.
        if (presented->m_presenting.lock() || presented.get() == presenter) {
            UIKitPrivate::log("Application tried to present modally a view controller " + presented->description()
                + " that is already being presented");
            return;
        }
        // Uses viewIfLoaded() so that the check does not itself load the presenter's view.
        UIWindow* window = presenter->viewIfLoaded() ? presenter->viewIfLoaded()->windowPointer() : nullptr;
        if (!window) {
            UIKitPrivate::log("Warning: Attempt to present " + presented->description() + " on " + presenter->description()
                + " whose view is not in the window hierarchy!");
            return;
        }
        auto presenterRef = ref(presenter);
        auto windowRef = ref(window);

        // The links are set before view() below, so loadView() and viewDidLoad can already see the
        // presenter, and traits can be resolved through it while there is no view.
        presenter->m_presented = presented;
        presented->m_presenting = presenterRef;
        presented->m_presentationController = make<UIPresentationController>(presented, presenterRef);
        presented->m_beingPresented = true;

        const Ref<UIView>& view = presented->view();
        bool sheet = presented->resolvedPresentationStyle() == UIModalPresentationStyle::pageSheet;
        view->setFrame(presentedFrame(*presented, *window));
        if (sheet) {
            // Clipping goes with the radius, otherwise subviews would draw past the rounded
            // corners.
            view->layer()->setCornerRadius(kSheetCornerRadius);
            view->setClipsToBounds(true);
            UISheetDismissal::install(*view);
        }
        window->addSubview(view);
        bool covers = coversPresenter(*presented);

        // The incoming controller is told first, then the covered one. Both calls come after
        // addSubview(), so the view already has its window in viewWillAppear:.
        presented->beginAppearanceTransition(true, animated);
        if (covers)
            presenter->beginAppearanceTransition(false, animated);
        // Layout is settled at the final frame before the transform is applied, so the transition
        // moves a finished view.
        window->layoutIfNeeded();

        // The starting state must be set without animation, or the jump to it could be animated as
        // well.
        UIView::performWithoutAnimation([&] { applyHiddenState(*view, *presented, *window); });
        // An unanimated presentation takes the same path with duration 0, so there is one
        // completion to maintain. The first block captures by reference and has to run before this
        // function returns; the completion captures owning references because it runs later.
        UIView::animateWithDuration(animated ? kTransitionDuration : 0, 0, transitionCurve(*presented),
            [&] { applyShownState(*view, *presented); },
            [presented, presenterRef, windowRef, covers, completion = std::move(completion)](bool) {
                presented->m_beingPresented = false;
                presented->endAppearanceTransition();
                if (covers) {
                    presenterRef->endAppearanceTransition();
                    // Still presented (not dismissed meanwhile): the covered view leaves the window.
                    if (presenterRef->m_presented == presented && presenterRef->viewIfLoaded())
                        presenterRef->viewIfLoaded()->removeFromSuperview();
                }
                // Runs last, when the presented controller has had its viewDidAppear: and any
                // covered view is gone.
                if (completion)
                    completion();
            });
    }

    static void dismiss(UIViewController& requester, bool animated, UIViewController::Completion completion)
    {
        UIViewController* root = rootOfParentChain(&requester);
        Ref<UIViewController> presenter;
        // A controller's own presentation goes first. If A presents B and B presents C, a call on
        // B dismisses C; once C is gone, a call on B goes to A and dismisses B.
        if (root->m_presented)
            presenter = ref(root);
        else
            presenter = root->m_presenting.lock();
        if (!presenter || !presenter->m_presented)
            return;
        Ref<UIViewController> presented = presenter->m_presented;
        // A second request during a running dismissal is ignored, and its completion is not run.
        if (presented->m_beingDismissed)
            return;

        // Whatever the presented controller presents goes first, without a transition.
        while (auto top = topOf(presented)) {
            if (top == presented)
                break;
            // If A presents B, B presents C and C presents D, a call on A finishes D, then C, and
            // leaves B for the transition below. Each pass clears one m_presented link, which is
            // what ends the loop. The lock succeeds because the presenter is held by the link
            // beneath it or by the local above.
            auto topPresenter = top->m_presenting.lock();
            finishDismissal(*topPresenter, top, coversPresenter(*top), false);
        }

        UIView* presentedView = presented->viewIfLoaded().get();
        UIWindow* window = presentedView ? presentedView->windowPointer() : nullptr;
        bool covers = coversPresenter(*presented);
        presented->m_beingDismissed = true;
        presented->beginAppearanceTransition(false, animated);
        if (covers) {
            const Ref<UIView>& presenterView = presenter->view();
            // The presenter's view left the window when the presentation finished. It goes back
            // underneath, so it shows as the presented view moves away. If the dismissal came
            // before that, the view is still there and is not inserted again.
            if (window && presenterView->windowPointer() != window)
                window->insertSubviewBelowSubview(presenterView, presented->viewIfLoaded());
            // Begun after the insertion, so the presenter's view is back in the window when
            // viewWillAppear: arrives.
            presenter->beginAppearanceTransition(true, animated);
            if (window)
                window->layoutIfNeeded();
        }
        // With no window there is nothing to animate, so everything, the completion included,
        // finishes before this call returns.
        if (!window) {
            finishDismissal(*presenter, presented, covers, true);
            if (completion)
                completion();
            return;
        }
        auto windowRef = ref(window);
        // Runs from the current state to the hidden one, with the same curve as the presentation.
        UIView::animateWithDuration(animated ? kTransitionDuration : 0, 0, transitionCurve(*presented),
            [&] { applyHiddenState(*presentedView, *presented, *window); },
            [presenter, presented, covers, completion = std::move(completion)](bool) {
                finishDismissal(*presenter, presented, covers, true);
                if (completion)
                    completion();
            });
    }

    // Follows m_presented to the end and returns the argument itself when it presents nothing.
    // Taking the Ref by value keeps each step alive during the walk.
    static Ref<UIViewController> topOf(Ref<UIViewController> controller)
    {
        while (controller->m_presented)
            controller = controller->m_presented;
        return controller;
    }

    // The end of a dismissal: views, appearance, links.
    static void finishDismissal(UIViewController& presenter, Ref<UIViewController> presented, bool covers, bool appearanceBegun)
    {
        // False for controllers removed without a transition: their begin calls have not been
        // sent, and the end calls below would do nothing without them.
        if (!appearanceBegun) {
            presented->beginAppearanceTransition(false, false);
            if (covers) {
                UIView* presentedView = presented->viewIfLoaded().get();
                UIWindow* window = presentedView ? presentedView->windowPointer() : nullptr;
                if (window && presenter.view()->windowPointer() != window)
                    window->insertSubviewBelowSubview(presenter.view(), presented->viewIfLoaded());
                presenter.beginAppearanceTransition(true, false);
            }
        }
        if (auto& view = presented->viewIfLoaded()) {
            view->removeFromSuperview();
            UIView::performWithoutAnimation([&] {
                // Undoes the hidden state, so the same controller can be presented again with a
                // usable frame and full opacity.
                view->setTransform(CGAffineTransformIdentity);
                view->setAlpha(1);
            });
        }
        // The links and flags are still in place here, so viewDidDisappear: can read
        // presentingViewController() and sees isBeingDismissed() as true.
        presented->endAppearanceTransition();
        if (covers)
            presenter.endAppearanceTransition();
        presented->m_beingDismissed = false;
        presented->m_beingPresented = false;
        presented->m_presenting.reset();
        // Clears the link only if it still names this controller, since a callback above may have
        // changed it. The by-value Ref keeps the controller alive if this was its last owner.
        if (presenter.m_presented == presented)
            presenter.m_presented.reset();
    }
};

void UIViewController::presentViewController(const Ref<UIViewController>& controller, bool animated, Completion completion)
{
    UIPresentation::present(*this, controller, animated, std::move(completion));
}

void UIViewController::dismissViewControllerAnimated(bool animated, Completion completion)
{
    UIPresentation::dismiss(*this, animated, std::move(completion));
}

UIPresentationController::UIPresentationController(const Ref<UIViewController>& presented, const Ref<UIViewController>& presenting)
    : m_presented(presented)
    , m_presenting(presenting)
{
}

// Acts on the topmost presentation only, and returns true once a dismissal has been started, not
// when it has finished.
bool UIKitSwipeDownTopSheet()
{
    auto window = UIApplication::sharedApplication()->keyWindow();
    if (!window || !window->rootViewController())
        return false;
    auto top = UIPresentation::topOf(window->rootViewController());
    // Equal to the root means nothing is presented. A sheet already on its way out and the styles
    // that fill the window are refused too.
    if (top == window->rootViewController() || top->isBeingDismissed()
        || top->resolvedPresentationStyle() != UIModalPresentationStyle::pageSheet)
        return false;
    auto presentation = top->presentationController();
    auto delegate = presentation ? presentation->delegate() : nullptr;
    // isModalInPresentation() is tested first, so when it is set the delegate is not asked for
    // permission and is only told of the attempt.
    if (top->isModalInPresentation() || (delegate && !delegate->presentationControllerShouldDismiss(presentation.get()))) {
        if (delegate)
            delegate->presentationControllerDidAttemptToDismiss(presentation.get());
        return false;
    }
    if (delegate)
        delegate->presentationControllerWillDismiss(presentation.get());
    top->dismissViewControllerAnimated(true, [presentation] {
        // The delegate is looked up again because it may have changed or gone during the
        // transition. Capturing the presentation controller keeps it alive until then.
        if (auto delegate = presentation->delegate())
            delegate->presentationControllerDidDismiss(presentation.get());
    });
    return true;
}
