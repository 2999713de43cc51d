/*
 * Runs a stack of child controllers and the slide between two of them. Push, pop and the edge
 * swipe all go through startTransition(), which records the pair of pages in m_transition, and
 * finishTransition(), which clears it and settles views, callbacks and bar. In between,
 * placeForTransition() sets both pages from a progress of 0 to 1, driven by an animation or by the
 * finger. A generation number tells an animation's completion whether its transition is still the
 * current one.
 */
#include <UIKit/UINavigationController.h>

#include "private/UINavigationEdgePanRecognizer.h"

#include <UIKit/UIScreen.h>
#include <UIKit/UIWindow.h>

#include <algorithm>

namespace {

constexpr double parallax = 1.0 / 3; // the page underneath moves a third of the width
constexpr CGFloat finishVelocity = 500;

} // namespace

Ref<UINavigationController> UINavigationController::withRootViewController(const Ref<UIViewController>& root)
{
    auto navigation = make<UINavigationController>();
    navigation->pushViewController(root, false);
    return navigation;
}

Ref<UIViewController> UINavigationController::topViewController() const
{
    return children().empty() ? nullptr : children().back();
}

const Ref<UINavigationBar>& UINavigationController::navigationBar()
{
    // Created on first use, so the bar can be reached before the view is loaded; loadView() then
    // adds this same bar.
    if (!m_bar)
        m_bar = make<UINavigationBar>();
    return m_bar;
}

bool UINavigationController::onScreen() const
{
    // A controller still appearing counts as on screen, so a push made at that stage also sends
    // the pages their appearance calls.
    return isViewLoaded() && (hasAppeared() || isAppearing());
}

void UINavigationController::loadView()
{
    setView(make<UIView>(UIScreen::mainScreen()->bounds()));
    view()->setBackgroundColor(UIColor::systemBackgroundColor());
    // The controller owns the bar and the bar owns this callback, so a strong reference here would
    // keep both alive for good.
    navigationBar()->onBack = [weak = Weak<UINavigationController>(ref(this))] {
        if (auto controller = weak.lock())
            controller->popViewControllerAnimated(true);
    };
    view()->addSubview(m_bar);
    m_edgePan = make<UINavigationEdgePanRecognizer>(this);
    m_edgePan->addTarget(m_edgePan, UINavigationEdgePanRecognizer::action());
    view()->addGestureRecognizer(m_edgePan);
    // Pages pushed before the view was loaded had no transition; only the top one gets its view
    // placed here.
    if (auto top = topViewController()) {
        top->view()->setFrame(contentFrame());
        view()->insertSubviewBelowSubview(top->view(), m_bar);
    }
    updateBar();
}

CGRect UINavigationController::contentFrame()
{
    CGRect b = view()->bounds();
    CGFloat barBottom = CGRectGetMaxY(navigationBar()->frame());
    return CGRectMake(0, barBottom, b.size.width, std::max<CGFloat>(0, b.size.height - barBottom));
}

void UINavigationController::viewWillLayoutSubviews()
{
    UIViewController::viewWillLayoutSubviews();
    CGRect b = view()->bounds();
    CGFloat top = view()->window() ? view()->window()->windowSafeAreaInsets().top : UIScreen::mainScreen()->bounds().origin.y;
    m_bar->setFrame(CGRectMake(0, 0, b.size.width, top + UINavigationBar::barHeight));
    // During a slide the pages' frames belong to placeForTransition(); setting them here would
    // make the moving page jump to its final place.
    if (!m_transition.active) {
        if (auto top = topViewController(); top && top->isViewLoaded())
            top->viewIfLoaded()->setFrame(contentFrame());
    }
}

void UINavigationController::titleDidChange()
{
    updateBar();
}

void UINavigationController::updateBar()
{
    if (!m_bar)
        return;
    const auto& stack = children();
    auto top = topViewController();
    m_bar->setTitle(top ? top->title() : "");
    // The back title comes from the page just under the top: with [A, B, C] the bar shows C's
    // title and B's as the way back.
    if (stack.size() >= 2)
        m_bar->setBackTitle(stack[stack.size() - 2]->title());
    else
        m_bar->setBackTitle(std::nullopt);
}

// --- Push and pop ----------------------------------------------------------------------------

void UINavigationController::pushViewController(const Ref<UIViewController>& controller, bool animated)
{
    if (!controller)
        return;
    // A running slide is completed first, because m_transition holds one pair of pages and
    // starting another would overwrite it.
    if (m_transition.active)
        finishTransition(true);
    // Has to be read before the child is added, since the new child then becomes the top.
    auto from = topViewController();
    addChildViewController(controller);
    if (!isViewLoaded()) {
        // With no view there is no transition, so finishTransition() will not send this call and
        // it is sent here.
        controller->didMoveToParentViewController(this);
        return;
    }
    startTransition(from, controller, true, animated, nullptr);
}

Ref<UIViewController> UINavigationController::popViewControllerAnimated(bool animated)
{
    if (m_transition.active)
        finishTransition(true);
    if (children().size() < 2)
        return nullptr;
    // The page leaves the stack before the slide starts, so topViewController() below already
    // gives the page to reveal. Its didMoveToParentViewController(nullptr) waits for
    // finishTransition(), and the reference in the transition keeps it alive until then.
    auto popped = topViewController();
    popped->willMoveToParentViewController(nullptr);
    popped->removeFromParentViewController();
    if (!isViewLoaded()) {
        popped->didMoveToParentViewController(nullptr);
        return popped;
    }
    startTransition(popped, topViewController(), false, animated, popped);
    return popped;
}

std::vector<Ref<UIViewController>> UINavigationController::popToRootViewControllerAnimated(bool animated)
{
    std::vector<Ref<UIViewController>> popped;
    if (m_transition.active)
        finishTransition(true);
    // The pages between root and top leave without being shown; the top one slides away.
    while (children().size() > 2) {
        auto middle = children()[children().size() - 2];
        middle->willMoveToParentViewController(nullptr);
        middle->removeFromParentViewController();
        if (middle->isViewLoaded())
            middle->viewIfLoaded()->removeFromSuperview();
        middle->didMoveToParentViewController(nullptr);
        popped.push_back(middle);
    }
    // The top page goes first in the result: from [A, B, C, D] the loop takes C, then B, and this
    // pop puts D in front, giving D, C, B. At the root the result is empty.
    if (auto last = popViewControllerAnimated(animated))
        popped.insert(popped.begin(), last);
    return popped;
}

void UINavigationController::startTransition(const Ref<UIViewController>& from, const Ref<UIViewController>& to, bool push,
    bool animated, Ref<UIViewController> popped)
{
    bool visible = onScreen();
    // Without an outgoing page or a visible view there is nothing to slide, so the change is made
    // at once.
    animated = animated && visible && from;
    m_transition = { true, push, from, to, std::move(popped) };
    unsigned generation = ++m_transitionGeneration;
    (void)to->view(); // a page's view loads before its appearance callbacks, as on the device
    if (visible) {
        if (from)
            from->beginAppearanceTransition(false, animated);
        to->beginAppearanceTransition(true, animated);
    }
    const Ref<UIView>& toView = to->view();
    toView->setFrame(contentFrame());
    // A pushed page goes over the old one and a revealed page goes under the one leaving; both
    // stay below the bar.
    if (push || !from || !from->isViewLoaded())
        view()->insertSubviewBelowSubview(toView, m_bar);
    else
        view()->insertSubviewBelowSubview(toView, from->viewIfLoaded());
    updateBar();
    if (m_interactive)
        return; // the finger drives it
    // The same finishing path serves the unanimated case, so callbacks and clean-up do not differ.
    if (!animated) {
        finishTransition(true);
        return;
    }
    placeForTransition(0);
    auto weak = Weak<UINavigationController>(std::static_pointer_cast<UINavigationController>(shared_from_this()));
    UIView::animateWithDuration(transitionDuration, 0, UIViewAnimationOptionCurveEaseInOut,
        [this] { placeForTransition(1); },
        [weak, generation](bool) {
            auto self = weak.lock();
            // If another push or pop has finished this slide early, the generation has moved on
            // and this late completion must not end the newer transition.
            if (self && self->m_transition.active && self->m_transitionGeneration == generation)
                self->finishTransition(true);
        });
}

void UINavigationController::placeForTransition(double progress)
{
    CGRect frame = contentFrame();
    CGFloat w = frame.size.width;
    auto placeAt = [&](const Ref<UIViewController>& controller, CGFloat x) {
        if (controller && controller->isViewLoaded())
            controller->viewIfLoaded()->setFrame(CGRectMake(x, frame.origin.y, w, frame.size.height));
    };
    // For a width of 390, a push at progress 0.5 puts the new page at x 195 and the old one at
    // -65. A pop starts with the page below at -130 and ends with it at 0 and the leaving page at
    // 390.
    if (m_transition.push) {
        placeAt(m_transition.to, w * (1 - progress));
        placeAt(m_transition.from, -w * parallax * progress);
    } else {
        placeAt(m_transition.from, w * progress);
        placeAt(m_transition.to, -w * parallax * (1 - progress));
    }
}

void UINavigationController::finishTransition(bool completed)
{
    if (!m_transition.active)
        return;
    // The record is copied and cleared before any callback runs, so a push or pop made from one
    // starts a new transition instead of finishing this one again.
    Transition t = m_transition;
    m_transition = {};
    ++m_transitionGeneration;
    bool visible = onScreen();
    if (completed) {
        if (t.from && t.from->isViewLoaded())
            t.from->viewIfLoaded()->removeFromSuperview();
        t.to->view()->setFrame(contentFrame());
        if (visible) {
            if (t.from)
                t.from->endAppearanceTransition();
            t.to->endAppearanceTransition();
        }
        if (t.push)
            t.to->didMoveToParentViewController(this);
        else if (t.popped)
            t.popped->didMoveToParentViewController(nullptr);
    } else {
        // A cancelled pop: the page stays on top, the one below goes away again.
        if (t.to->isViewLoaded())
            t.to->viewIfLoaded()->removeFromSuperview();
        t.from->view()->setFrame(contentFrame());
        if (visible) {
            // The begun disappearance and appearance are closed first, then a full reverse pair is
            // sent, so the page that stays ends as appeared and the one below as disappeared.
            t.to->endAppearanceTransition();
            t.from->endAppearanceTransition();
            t.from->beginAppearanceTransition(true, true);
            t.to->beginAppearanceTransition(false, true);
            t.to->endAppearanceTransition();
            t.from->endAppearanceTransition();
        }
    }
    updateBar();
}

// --- Edge swipe ------------------------------------------------------------------------------

bool UINavigationController::canBeginEdgeSwipe() const
{
    return children().size() >= 2 && !m_transition.active;
}

void UINavigationController::handleEdgeSwipe(UIPanGestureRecognizer& pan)
{
    // At least 1, so the divisions by w below hold even for a view with no width.
    CGFloat w = std::max<CGFloat>(1, view()->bounds().size.width);
    switch (pan.state()) {
    case UIGestureRecognizerState::began: {
        // Checked again because the stack may have changed since the finger came down. Leaving
        // here keeps m_interactive false, so the later states of this pan are ignored.
        if (!canBeginEdgeSwipe())
            return;
        auto top = topViewController();
        auto below = children()[children().size() - 2];
        m_interactive = true;
        // No page is passed as popped: the stack stays untouched while the finger drags, as the
        // swipe may still be cancelled.
        startTransition(top, below, false, true, nullptr);
        placeForTransition(0);
        break;
    }
    case UIGestureRecognizerState::changed:
        if (m_interactive)
            placeForTransition(std::clamp(pan.translationInView(view()).x / w, 0.0, 1.0));
        break;
    case UIGestureRecognizerState::ended:
    case UIGestureRecognizerState::cancelled: {
        if (!m_interactive)
            return;
        m_interactive = false;
        double progress = std::clamp(pan.translationInView(view()).x / w, 0.0, 1.0);
        CGFloat velocity = pan.velocityInView(view()).x;
        // A cancelled gesture goes back however far it got. A lift at progress 0.2 still finishes
        // the pop if the finger moves faster than 500.
        bool finish = pan.state() == UIGestureRecognizerState::ended && (progress > 0.5 || velocity > finishVelocity);
        auto popped = m_transition.from;
        // The time left matches the distance left: finishing from 0.6 takes 0.35 * 0.4 = 0.14 s,
        // sliding back from 0.2 takes 0.07 s. Very short rests are raised to 0.05 s below.
        double remaining = transitionDuration * (finish ? 1 - progress : progress);
        unsigned generation = ++m_transitionGeneration;
        auto weak = Weak<UINavigationController>(std::static_pointer_cast<UINavigationController>(shared_from_this()));
        auto done = [weak, generation, finish, popped](bool) {
            auto self = weak.lock();
            if (!self || !self->m_transition.active || self->m_transitionGeneration != generation)
                return;
            // Only now does the page leave the stack. Setting popped makes finishTransition() send
            // it the closing didMoveToParentViewController(nullptr).
            if (finish) {
                popped->willMoveToParentViewController(nullptr);
                popped->removeFromParentViewController();
                self->m_transition.popped = popped;
            }
            self->finishTransition(finish);
        };
        UIView::animateWithDuration(std::max(0.05, remaining), 0, UIViewAnimationOptionCurveEaseOut,
            [this, finish] { placeForTransition(finish ? 1 : 0); }, done);
        break;
    }
    default:
        break;
    }
}
