// The event dispatcher behind UIWindow::sendEvent: (the strong definitions of the seam in
// UIEventDispatch.h).
//
// One event, in order:
//   1. Touches that begin are hit-tested in the window; each sticks to the view it hit, gets
//      its tap count, and is given to the enabled recognisers of that view and its ancestors
//      (deepest first) that take new touches and whose delegate lets them receive it.
//   2. Recognisers see the event's touches, phase by phase (began, moved, ended, cancelled),
//      before any view does. A recogniser that recognises here may take its touches from the
//      view (cancelsTouchesInView).
//   3. The views get the touches that are still theirs, through the responder chain and the
//      runtime: touchesBegan:withEvent: … touchesCancelled:withEvent:, grouped by view and phase.
//   4. Recognisers whose touch sequence is over finish and reset.
// Stationary touches are not delivered.
#include <UIKit/UIEventDispatch.h>

#include <Dispatch/Clock.h>
#include <UIKit/NSLayoutConstraint.h>
#include <UIKit/UIEvent.h>
#include <UIKit/UIGestureRecognizer.h>
#include <UIKit/UITapGestureRecognizer.h>
#include <UIKit/UITouch.h>
#include <UIKit/UIWindow.h>

#include <algorithm>
#include <cmath>

namespace {

// A touch-down this soon after the last lift, this close to it, counts as the next tap.
constexpr double tapCountInterval = UITapGestureRecognizer::maximumTapInterval;
constexpr double tapCountDistance = UITapGestureRecognizer::maximumTapDistance;

struct LastLift {
    double time = -1;
    CGPoint location {};
    long tapCount = 0;
    const UIWindow* window = nullptr;
};

LastLift& lastLift()
{
    static LastLift lift;
    return lift;
}

std::vector<Ref<UIGestureRecognizer>> recognizersFor(UIView* view, UITouch& touch)
{
    std::vector<Ref<UIGestureRecognizer>> result;
    for (UIView* v = view; v; v = v->superviewPointer()) {
        for (const auto& recognizer : v->gestureRecognizers()) {
            if (!recognizer->acceptsNewTouches())
                continue;
            if (auto delegate = recognizer->delegate(); delegate && !delegate->gestureRecognizerShouldReceive(recognizer.get(), &touch))
                continue;
            result.push_back(recognizer);
        }
    }
    return result;
}

void beginTouch(UIWindow& window, const Ref<UITouch>& touch)
{
    if (!touch->window())
        touch->setWindow(std::static_pointer_cast<UIWindow>(window.shared_from_this()));
    CGPoint point = touch->windowLocation();
    auto view = window.hitTest(point, nullptr);
    touch->setView(view);
    touch->deliveredToView = false;
    touch->cancelledForView = false;

    LastLift& lift = lastLift();
    bool nextTap = lift.window == &window && lift.time >= 0 && touch->timestamp() - lift.time <= tapCountInterval
        && std::hypot(point.x - lift.location.x, point.y - lift.location.y) <= tapCountDistance;
    touch->setTapCount(nextTap ? lift.tapCount + 1 : 1);

    touch->setGestureRecognizers(view ? recognizersFor(view.get(), *touch) : std::vector<Ref<UIGestureRecognizer>> {});
}

bool isPhase(const UITouch& touch, UITouchPhase phase)
{
    return touch.phase() == phase;
}

} // namespace

bool UIEventDispatchSendEvent(UIWindow& window, const Ref<UIEvent>& event)
{
    if (!event)
        return false;
    auto keepWindow = ref(&window);
    const UITouchSet& all = event->allTouches();
    for (const auto& touch : all) {
        if (isPhase(*touch, UITouchPhase::began))
            beginTouch(window, touch);
    }

    bool delivered = false;
    static constexpr UITouchPhase phases[] = { UITouchPhase::began, UITouchPhase::moved, UITouchPhase::ended, UITouchPhase::cancelled };

    // 2. Recognisers first.
    for (UITouchPhase phase : phases) {
        std::vector<std::pair<Ref<UIGestureRecognizer>, UITouchSet>> byRecognizer;
        for (const auto& touch : all) {
            if (!isPhase(*touch, phase))
                continue;
            for (auto& recognizer : touch->gestureRecognizers()) {
                auto it = std::find_if(byRecognizer.begin(), byRecognizer.end(), [&](const auto& e) { return e.first == recognizer; });
                if (it == byRecognizer.end())
                    byRecognizer.push_back({ recognizer, { touch } });
                else
                    it->second.push_back(touch);
            }
        }
        for (auto& [recognizer, touches] : byRecognizer) {
            recognizer->deliverTouches(phase, touches, event);
            delivered = true;
        }
    }

    // 3. Then the views.
    for (UITouchPhase phase : phases) {
        std::vector<std::pair<Ref<UIView>, UITouchSet>> byView;
        for (const auto& touch : all) {
            if (!isPhase(*touch, phase) || touch->cancelledForView)
                continue;
            if (phase != UITouchPhase::began && !touch->deliveredToView)
                continue;
            auto view = touch->view();
            if (!view)
                continue;
            auto it = std::find_if(byView.begin(), byView.end(), [&](const auto& e) { return e.first == view; });
            if (it == byView.end())
                byView.push_back({ view, { touch } });
            else
                it->second.push_back(touch);
        }
        for (auto& [view, touches] : byView) {
            for (auto& touch : touches)
                touch->deliveredToView = true;
            switch (phase) {
            case UITouchPhase::began: UIResponder::sendTouchesBegan(view.get(), touches, event); break;
            case UITouchPhase::moved: UIResponder::sendTouchesMoved(view.get(), touches, event); break;
            case UITouchPhase::ended: UIResponder::sendTouchesEnded(view.get(), touches, event); break;
            default: UIResponder::sendTouchesCancelled(view.get(), touches, event); break;
            }
            delivered = true;
        }
    }

    // Remember the lift for the next touch's tap count.
    for (const auto& touch : all) {
        if (isPhase(*touch, UITouchPhase::ended))
            lastLift() = { touch->timestamp(), touch->windowLocation(), touch->tapCount(), &window };
    }

    // 4. Finish what is over.
    UIGestureRecognizer::settleActiveRecognizers();
    return delivered;
}

void UIEventDispatchDidAddGestureRecognizer(UIView& view, const Ref<UIGestureRecognizer>& recognizer)
{
    if (recognizer)
        recognizer->setViewHandle(view.layoutItemHandle());
}

void UIEventDispatchDidRemoveGestureRecognizer(UIView& view, const Ref<UIGestureRecognizer>& recognizer)
{
    if (!recognizer || recognizer->viewPointer() != &view)
        return;
    if (recognizer->state() == UIGestureRecognizerState::began || recognizer->state() == UIGestureRecognizerState::changed)
        recognizer->setState(UIGestureRecognizerState::cancelled);
    recognizer->setViewHandle(nullptr);
}
