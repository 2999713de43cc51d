/*
 * Turns the movement of the fingers' centroid into a pan with a translation and a velocity. Points
 * are kept in window space and converted only when asked for, so the same pan can be read in
 * different views. Translation is the last centroid less a movable origin; velocity comes from
 * sample, which both moves and lifts feed. When a finger joins or leaves, the reference points
 * shift with the centroid.
 */
#include <UIKit/UIPanGestureRecognizer.h>

#include <Dispatch/Clock.h>
#include <UIKit/UIView.h>

#include <algorithm>
#include <cmath>

namespace {

// A finger resting this long (seconds) has no speed left: lifting it then does not flick.
constexpr double kStillness = 0.1;

CGPoint toView(CGPoint windowPoint, const UIView* view)
{
    return view ? view->convertPointFromView(windowPoint, nullptr) : windowPoint;
}

CGPoint fromView(CGPoint point, const UIView* view)
{
    return view ? view->convertPointToView(point, nullptr) : point;
}

CGPoint centroidOf(const UITouchSet& touches)
{
    CGPoint sum {};
    for (const auto& touch : touches)
        sum = sum + touch->windowLocation();
    return touches.empty() ? sum : sum * (1.0 / static_cast<double>(touches.size()));
}

} // namespace

CGPoint UIPanGestureRecognizer::currentCentroid() const
{
    return locationInView(static_cast<const UIView*>(nullptr));
}

CGPoint UIPanGestureRecognizer::translationInView(const UIView* view) const
{
    if (!m_hasOrigin)
        return CGPointZero;
    return toView(m_lastCentroid, view) - toView(m_origin, view);
}

void UIPanGestureRecognizer::setTranslation(CGPoint translation, const UIView* view)
{
    // Moves the origin, not the fingers: with the centroid at (100, 50), a translation of (10, 0)
    // puts it at (90, 50), and movement adds on from there.
    m_origin = fromView(toView(m_lastCentroid, view) - translation, view);
    m_hasOrigin = true;
}

CGPoint UIPanGestureRecognizer::velocityInView(const UIView* view) const
{
    // A vector: the difference of two converted points keeps the view's rotation and scale.
    return toView(m_velocity, view) - toView(CGPointZero, view);
}

// Call with the centroid of an unchanged set of fingers, or a change of fingers would read as
// speed.
void UIPanGestureRecognizer::sample(CGPoint centroid)
{
    double now = Clock::now();
    double dt = now - m_movedAt;
    m_lastCentroid = centroid;
    if (!(centroid == m_movedFrom)) {
        // Moves at one instant (events read together) count towards the next later one.
        if (dt > 0) {
            // 8 points in 0.016 s give 500 points per second. The start point and time advance
            // only here, so movement at a single instant is not lost.
            m_velocity = (centroid - m_movedFrom) * (1.0 / dt);
            m_movedFrom = centroid;
            m_movedAt = now;
        }
    } else if (dt > kStillness) {
        // A lift 0.05 s after the last move keeps its speed; one after 0.2 s at the same spot has
        // none.
        m_velocity = CGPointZero;
    }
}

void UIPanGestureRecognizer::touchesBegan(const UITouchSet& touches, const Ref<UIEvent>&)
{
    CGPoint centroid = currentCentroid();
    if (!m_hasOrigin) {
        m_origin = centroid;
        m_hasOrigin = true;
        m_movedFrom = centroid;
        m_movedAt = Clock::now();
    } else {
        // The centroid moved because a finger came down, not because the hand moved.
        m_origin = m_origin + (centroid - m_lastCentroid);
        // Uses the old m_lastCentroid, so it must come before the update below. A second finger
        // that takes the centroid from 100 to 150 takes an origin of 80 to 130, and the
        // translation stays 20.
        m_movedFrom = m_movedFrom + (centroid - m_lastCentroid);
    }
    m_lastCentroid = centroid;
    // Too many fingers fail the pan only before it begins; later ones just shift the origin.
    if (state() == UIGestureRecognizerState::possible && numberOfTouches() > m_maximumTouches)
        setState(UIGestureRecognizerState::failed);
}

void UIPanGestureRecognizer::touchesMoved(const UITouchSet&, const Ref<UIEvent>&)
{
    CGPoint centroid = currentCentroid();
    sample(centroid);
    if (state() == UIGestureRecognizerState::possible) {
        CGPoint moved = centroid - m_origin;
        if (numberOfTouches() >= m_minimumTouches && numberOfTouches() <= m_maximumTouches
            && std::hypot(moved.x, moved.y) >= hysteresis)
            setState(UIGestureRecognizerState::began);
        // The move that begins the pan does not also report a change.
        return;
    }
    setState(UIGestureRecognizerState::changed);
}

void UIPanGestureRecognizer::touchesEnded(const UITouchSet& touches, const Ref<UIEvent>&)
{
    // The lifting fingers still count in numberOfTouches() and touches(), hence the subtraction
    // here and the filtering below.
    long remaining = numberOfTouches() - static_cast<long>(touches.size());
    CGPoint centroid = currentCentroid();
    // Sampled before the state changes, so the velocity is current when the pan ends.
    sample(centroid);
    if (state() == UIGestureRecognizerState::possible) {
        if (remaining <= 0)
            setState(UIGestureRecognizerState::failed);
        return;
    }
    if (remaining < m_minimumTouches) {
        setState(UIGestureRecognizerState::ended);
        return;
    }
    // Keep the translation steady while the remaining fingers carry on.
    UITouchSet rest;
    for (const auto& touch : this->touches()) {
        if (std::find(touches.begin(), touches.end(), touch) == touches.end())
            rest.push_back(touch);
    }
    CGPoint restCentroid = centroidOf(rest);
    m_origin = m_origin + (restCentroid - centroid);
    m_movedFrom = m_movedFrom + (restCentroid - centroid);
    m_lastCentroid = restCentroid;
}

void UIPanGestureRecognizer::reset()
{
    UIGestureRecognizer::reset();
    // Makes the next touch down take a new origin and restart m_movedAt, which is not cleared
    // here.
    m_hasOrigin = false;
    m_velocity = CGPointZero;
    m_origin = m_lastCentroid = m_movedFrom = CGPointZero;
}
