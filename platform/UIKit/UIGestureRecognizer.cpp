/*
 * Runs the state machine behind gesture recognisers and settles which of them wins a touch
 * sequence. deliverTouches keeps the held touches current and calls the subclass hooks, which
 * answer through setState; that consults the delegates and the rest of the sequence, commits with
 * applyState and sends the actions. A transition that has to wait is parked in m_pendingState and
 * replayed by didFail or settleActiveRecognizers. The weak list in sequence() is the state they
 * share. settleActiveRecognizers has to run after touches lift, because finished recognisers
 * return to possible only there.
 */
#include <UIKit/UIGestureRecognizer.h>

#include <Dispatch/Clock.h>
#include <UIKit/NSLayoutConstraint.h>
#include <UIKit/UIEvent.h>
#include <UIKit/UITouch.h>
#include <UIKit/UIView.h>

#include <algorithm>
#include <map>

namespace {

// The recognisers of the current touch sequence: those that received touches since the screen
// was last free of them, and those still finishing (waiting for another tap, or for another
// recogniser to fail). Weak: a recogniser that goes away simply drops out.
std::vector<Weak<UIGestureRecognizer>>& sequence()
{
    static std::vector<Weak<UIGestureRecognizer>> list;
    return list;
}

// Drops expired entries, then hands out strong references in a separate vector. Callers can
// therefore run delegates, actions and resets while iterating, even if those change the list or
// release a recogniser.
std::vector<Ref<UIGestureRecognizer>> liveSequence()
{
    std::vector<Ref<UIGestureRecognizer>> result;
    auto& list = sequence();
    std::erase_if(list, [](const Weak<UIGestureRecognizer>& weak) { return weak.expired(); });
    for (const auto& weak : list) {
        if (auto recognizer = weak.lock())
            result.push_back(std::move(recognizer));
    }
    return result;
}

bool isRecognizing(UIGestureRecognizerState state)
{
    return state == UIGestureRecognizerState::began || state == UIGestureRecognizerState::changed;
}

bool isFinished(UIGestureRecognizerState state)
{
    return state == UIGestureRecognizerState::ended || state == UIGestureRecognizerState::cancelled
        || state == UIGestureRecognizerState::failed;
}

long colonCount(SEL action)
{
    std::string name = NSStringFromSelector(action);
    return static_cast<long>(std::count(name.begin(), name.end(), ':'));
}

// Mean of the window locations: touches at (10, 20) and (30, 40) give (20, 30). An empty set gives
// the zero point instead of dividing by zero.
CGPoint centroid(const UITouchSet& touches)
{
    CGPoint sum {};
    for (const auto& touch : touches)
        sum = sum + touch->windowLocation();
    return touches.empty() ? sum : sum * (1.0 / static_cast<double>(touches.size()));
}

} // namespace

UIGestureRecognizer::UIGestureRecognizer() = default;

UIGestureRecognizer::UIGestureRecognizer(const Ref<NSObject>& target, SEL action)
{
    addTarget(target, action);
}

UIGestureRecognizer::~UIGestureRecognizer() = default;

// --- Targets, view, properties -------------------------------------------------------------------

void UIGestureRecognizer::addTarget(const Ref<NSObject>& target, SEL action)
{
    if (!target || !action)
        return;
    // The same target and action pair is kept once, so adding it twice still sends one message per
    // state change.
    for (const auto& entry : m_targets) {
        if (entry.target.lock() == target && entry.action == action)
            return;
    }
    m_targets.push_back({ target, action });
}

void UIGestureRecognizer::removeTarget(const NSObject* target, SEL action)
{
    // Null acts as a wildcard on either side, so two nulls clear the whole list. Entries whose
    // target is gone lock to null and match only when the target argument is null.
    std::erase_if(m_targets, [&](const TargetAction& entry) {
        auto strong = entry.target.lock();
        return (!target || strong.get() == target) && (!action || entry.action == action);
    });
}

void UIGestureRecognizer::setViewHandle(std::shared_ptr<UILayoutItemHandle> handle)
{
    m_viewHandle = std::move(handle);
}

UIView* UIGestureRecognizer::viewPointer() const
{
    // Null both before a handle is set and when the handle no longer points at a view.
    return m_viewHandle ? m_viewHandle->view : nullptr;
}

Ref<UIView> UIGestureRecognizer::view() const
{
    return ref(viewPointer());
}

void UIGestureRecognizer::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    if (!enabled) {
        // The state changes before the touches are cleared, so an action sent for the cancellation
        // can still read their location. Settling afterwards resets this recogniser and lets go on
        // those that waited for it.
        if (isRecognizing(m_state))
            setState(UIGestureRecognizerState::cancelled);
        else if (m_state == UIGestureRecognizerState::possible && !m_touches.empty())
            setState(UIGestureRecognizerState::failed);
        m_touches.clear();
        m_awaitingTouches = false;
        settleActiveRecognizers();
    }
}

void UIGestureRecognizer::requireGestureRecognizerToFail(const Ref<UIGestureRecognizer>& other)
{
    if (other && other.get() != this)
        m_requiredToFail.push_back(other);
}

CGPoint UIGestureRecognizer::locationInView(const UIView* view) const
{
    // Touch positions are kept in window points; a null source view in the conversion stands for
    // the window.
    CGPoint point = m_touches.empty() ? m_lastLocation : centroid(m_touches);
    return view ? view->convertPointFromView(point, nullptr) : point;
}

CGPoint UIGestureRecognizer::locationOfTouch(long index, const UIView* view) const
{
    // An index out of range falls back to the common location instead of reading past the held
    // touches.
    if (index < 0 || index >= numberOfTouches())
        return locationInView(view);
    return m_touches[static_cast<std::size_t>(index)]->locationInView(view);
}

void UIGestureRecognizer::touchesCancelled(const UITouchSet&, const Ref<UIEvent>&)
{
    // A gesture already reported ends as cancelled, which sends actions; one still possible fails
    // silently.
    if (isRecognizing(m_state))
        setState(UIGestureRecognizerState::cancelled);
    else if (m_state == UIGestureRecognizerState::possible)
        setState(UIGestureRecognizerState::failed);
}

// --- The rules between recognisers ---------------------------------------------------------------

bool UIGestureRecognizer::mustWaitFor(UIGestureRecognizer& other)
{
    // The wait can come from the explicit list, from this recogniser's delegate or from the
    // other's delegate; one is enough. An expired entry locks to null and never matches.
    for (const auto& weak : m_requiredToFail) {
        if (weak.lock().get() == &other)
            return true;
    }
    if (auto d = delegate(); d && d->gestureRecognizerShouldRequireFailureOf(this, &other))
        return true;
    if (auto d = other.delegate(); d && d->gestureRecognizerShouldBeRequiredToFailBy(&other, this))
        return true;
    return false;
}

bool UIGestureRecognizer::simultaneousWith(UIGestureRecognizer& other)
{
    if (auto d = delegate(); d && d->gestureRecognizerShouldRecognizeSimultaneouslyWith(this, &other))
        return true;
    if (auto d = other.delegate(); d && d->gestureRecognizerShouldRecognizeSimultaneouslyWith(&other, this))
        return true;
    return false;
}

// Leaving possible runs every check in order: own delegate, required failures, then recognisers
// already under way. Only when all pass is the state committed, the competitors failed, the view's
// touches cancelled and the actions sent. Later changes skip these checks.
void UIGestureRecognizer::setState(UIGestureRecognizerState state)
{
    using S = UIGestureRecognizerState;
    auto self = ref(this); // the actions may drop the last other reference
    if (m_state == S::possible) {
        if (state == S::possible)
            return;
        // From possible nothing has been reported yet, so a first "changed" is turned into began
        // and a "cancelled" into failed.
        if (state == S::changed || state == S::cancelled)
            state = state == S::changed ? S::began : S::failed;
        if (state == S::failed) {
            applyState(S::failed);
            return;
        }
        // Beginning or recognising: the rules between recognisers.
        m_pendingState.reset();
        // A held transition comes through here again when it is replayed, so the delegate may be
        // asked more than once for one gesture.
        if (auto d = delegate(); d && !d->gestureRecognizerShouldBegin(this)) {
            applyState(S::failed);
            return;
        }
        auto others = liveSequence();
        for (auto& other : others) {
            if (other.get() == this || !mustWaitFor(*other))
                continue;
            // The state stays possible while the wish is parked. For example, a single tap asking
            // for ended while a required double tap is possible stores ended here and returns
            // without actions.
            if (other->m_state == S::possible) {
                m_pendingState = state;
                return;
            }
            // Began, changed or ended means the required recogniser succeeded, so this one fails.
            // Cancelled and failed both let it continue.
            if (!isFinished(other->m_state) || other->m_state == S::ended) {
                applyState(S::failed);
                return;
            }
        }
        // Only recognisers in began or changed block here, and both sides must agree to the
        // prevention; overriding either method to return false lets the two run together.
        for (auto& other : others) {
            if (other.get() != this && isRecognizing(other->m_state) && !simultaneousWith(*other)
                && other->canPreventGestureRecognizer(this) && canBePreventedByGestureRecognizer(other.get())) {
                applyState(S::failed);
                return;
            }
        }
        // The state is committed before the others fail, because their failure can replay held
        // recognisers at once, and those must already see this one as begun.
        applyState(state);
        for (auto& other : others) {
            // The state is read afresh for each competitor, since failing an earlier one may have
            // moved a later one out of possible.
            if (other.get() == this || other->m_state != S::possible || simultaneousWith(*other))
                continue;
            if (canPreventGestureRecognizer(other.get()) && other->canBePreventedByGestureRecognizer(this))
                other->applyState(S::failed);
        }
        if (m_cancelsTouchesInView)
            cancelTouchesInView();
        sendActions();
        return;
    }
    if (isRecognizing(m_state)) {
        if (state == S::changed || state == S::ended || state == S::cancelled) {
            applyState(state);
            sendActions();
        } else if (state == S::failed) {
            // A gesture that has begun cannot fail any more: its targets were told it started, so
            // they get cancelled as the closing message.
            applyState(S::cancelled);
            sendActions();
        }
        return;
    }
    // Finished: only reset (through settleActiveRecognizers) brings it back to possible.
}

void UIGestureRecognizer::applyState(UIGestureRecognizerState state)
{
    // Clearing the pending state with each commit keeps an old held transition from being replayed
    // later. No actions are sent here; that is left to setState.
    m_state = state;
    m_pendingState.reset();
    if (state == UIGestureRecognizerState::failed)
        didFail();
}

void UIGestureRecognizer::didFail()
{
    // Recognisers held for this one's failure go on now.
    for (auto& other : liveSequence()) {
        if (other.get() == this || !other->m_pendingState || !other->mustWaitFor(*this))
            continue;
        // The held state is copied and cleared before the replay, because setState may park it
        // again if another required recogniser is still possible.
        auto pending = *other->m_pendingState;
        other->m_pendingState.reset();
        other->setState(pending);
    }
}

void UIGestureRecognizer::cancelTouchesInView()
{
    // Touches are grouped so each view gets one cancellation with all of its touches. The strong
    // reference keeps the view alive through the callbacks.
    std::map<UIView*, std::pair<Ref<UIView>, UITouchSet>> byView;
    for (const auto& touch : m_touches) {
        if (touch->cancelledForView)
            continue;
        // Marked even if the view has not received the touch yet. The mark also stops a second
        // recogniser holding the same touch from cancelling it again.
        touch->cancelledForView = true;
        if (!touch->deliveredToView)
            continue;
        if (auto view = touch->view()) {
            auto& entry = byView[view.get()];
            entry.first = view;
            entry.second.push_back(touch);
        }
    }
    for (auto& [pointer, entry] : byView) {
        auto event = make<UIEvent>(entry.second, Clock::now());
        UIResponder::sendTouchesCancelled(entry.first.get(), entry.second, event);
    }
}

void UIGestureRecognizer::sendActions()
{
    // An action may remove targets or release this recogniser, so the loop works on a copy of the
    // list and holds a strong reference to itself.
    auto self = std::static_pointer_cast<UIGestureRecognizer>(shared_from_this());
    auto targets = m_targets;
    for (const auto& entry : targets) {
        auto target = entry.target.lock();
        if (!target)
            continue;
        if (colonCount(entry.action) == 0)
            objc::msgSend<void>(target.get(), entry.action);
        else
            objc::msgSend<void, Ref<UIGestureRecognizer>>(target.get(), entry.action, self);
    }
}

// --- The touch sequence --------------------------------------------------------------------------

bool UIGestureRecognizer::acceptsNewTouches() const
{
    // A recogniser that is finished, or held for another's failure, takes no new touches until it
    // is settled.
    return m_enabled && !m_pendingState && (m_state == UIGestureRecognizerState::possible || isRecognizing(m_state));
}

void UIGestureRecognizer::joinSequence()
{
    auto& list = sequence();
    for (const auto& weak : list) {
        if (weak.lock().get() == this)
            return;
    }
    list.push_back(std::static_pointer_cast<UIGestureRecognizer>(shared_from_this()));
}

// Bookkeeping runs for every recogniser, but the subclass hooks only for live ones. A finished
// recogniser still has to see its touches lift, or it would never count as free of them and be
// reset.
void UIGestureRecognizer::deliverTouches(UITouchPhase phase, const UITouchSet& touches, const Ref<UIEvent>& event)
{
    if (touches.empty())
        return;
    auto self = ref(this);
    bool live = m_enabled && !m_pendingState && !isFinished(m_state);
    switch (phase) {
    case UITouchPhase::began:
        joinSequence();
        for (const auto& touch : touches) {
            if (std::find(m_touches.begin(), m_touches.end(), touch) == m_touches.end())
                m_touches.push_back(touch);
        }
        m_lastLocation = centroid(m_touches);
        if (live)
            touchesBegan(touches, event);
        break;
    case UITouchPhase::moved:
    case UITouchPhase::stationary:
        m_lastLocation = centroid(m_touches);
        if (live)
            touchesMoved(touches, event);
        break;
    case UITouchPhase::ended:
    case UITouchPhase::cancelled:
        // Taken before the lifted touches are removed, so locationInView still answers with the
        // last position once none are held.
        m_lastLocation = centroid(m_touches);
        if (live) {
            if (phase == UITouchPhase::ended)
                touchesEnded(touches, event);
            else
                touchesCancelled(touches, event);
        }
        // Removal follows the hooks, so touchesEnded and the actions it triggers still see the
        // lifted touches in m_touches.
        std::erase_if(m_touches, [&](const Ref<UITouch>& touch) {
            return std::find(touches.begin(), touches.end(), touch) != touches.end();
        });
        for (const auto& touch : touches)
            touch->removeGestureRecognizer(this);
        break;
    }
}

void UIGestureRecognizer::resetToPossible()
{
    // The base fields are cleared first, so a subclass's reset() already finds the recogniser
    // possible and without touches.
    m_state = UIGestureRecognizerState::possible;
    m_pendingState.reset();
    m_awaitingTouches = false;
    m_touches.clear();
    reset();
}

std::vector<Ref<UIGestureRecognizer>> UIGestureRecognizer::activeRecognizers()
{
    return liveSequence();
}

void UIGestureRecognizer::settleActiveRecognizers()
{
    using S = UIGestureRecognizerState;
    // Failing one recogniser can release others, so go round until nothing changes.
    for (bool changed = true; changed;) {
        changed = false;
        for (auto& recognizer : liveSequence()) {
            // Still touched, or waiting for a further tap: its sequence is not over.
            if (!recognizer->m_touches.empty() || recognizer->m_awaitingTouches)
                continue;
            // didFail replays held recognisers only on failure. This also covers a required one
            // that was cancelled, recognised or dropped out; setState then decides whether the
            // held transition goes through or fails.
            if (recognizer->m_pendingState) {
                bool stillWaiting = false;
                for (auto& other : liveSequence()) {
                    if (other != recognizer && other->m_state == S::possible && recognizer->mustWaitFor(*other))
                        stillWaiting = true;
                }
                if (!stillWaiting) {
                    auto pending = *recognizer->m_pendingState;
                    recognizer->m_pendingState.reset();
                    recognizer->setState(pending);
                    changed = true;
                }
                continue;
            }
            if (recognizer->m_state == S::possible) {
                // The sequence is over and it never recognised.
                recognizer->applyState(S::failed);
                changed = true;
            } else if (isRecognizing(recognizer->m_state)) {
                // The touches are gone but the subclass never ended the gesture, so its targets
                // get a final cancelled.
                recognizer->setState(S::cancelled);
                changed = true;
            }
        }
    }
    auto& list = sequence();
    // Resetting waits until the loop above is stable. A recogniser put back to possible earlier
    // would look undecided to those waiting for it, and its outcome would be lost.
    for (auto& recognizer : liveSequence()) {
        if (recognizer->m_touches.empty() && !recognizer->m_awaitingTouches && !recognizer->m_pendingState
            && isFinished(recognizer->m_state)) {
            recognizer->resetToPossible();
            std::erase_if(list, [&](const Weak<UIGestureRecognizer>& weak) { return weak.lock() == recognizer; });
        }
    }
}
