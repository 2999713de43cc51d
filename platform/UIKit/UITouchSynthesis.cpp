/*
 * Plays scripted finger gestures into a window. A session owns the touch objects and sends one
 * event per change, holding the changed touches plus those still down. The gesture functions put
 * fingers down, advance the clock between steps, and lift the fingers at the end. Lifted fingers
 * stay in the session's list, so an index returned by down() keeps its meaning for the session's
 * life. Without a window the gesture functions return before the clock is advanced.
 */
#include <UIKit/UITouchSynthesis.h>

#include <Dispatch/Clock.h>
#include <UIKit/UIApplication.h>
#include <UIKit/UIEvent.h>
#include <UIKit/UITouch.h>
#include <UIKit/UIWindow.h>

#include <algorithm>
#include <cmath>

namespace UITouchSynthesis {

namespace {

constexpr double tapHold = 0.05;
constexpr double tapGap = 0.1;
constexpr double twoFingerRadius = 50;
constexpr int twoFingerSteps = 10;

bool isDown(const UITouch& touch)
{
    // Began, moved and stationary all count as down. move(), up() and cancel() use this to skip
    // fingers already lifted.
    return touch.phase() != UITouchPhase::ended && touch.phase() != UITouchPhase::cancelled;
}

CGPoint lerp(CGPoint a, CGPoint b, double t)
{
    return { a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t };
}

} // namespace

TouchSession::TouchSession(UIWindow* window)
    : m_window(window ? ref(window) : UIApplication::sharedApplication()->keyWindow())
{
}

TouchSession::~TouchSession()
{
    // A session that goes out of scope leaves no finger down in the window. If all are lifted
    // already, no event is sent.
    upAll();
}

void TouchSession::send(const UITouchSet& changed)
{
    if (!m_window)
        return;
    double now = Clock::now();
    UITouchSet all;
    for (const auto& touch : m_fingers) {
        bool isChanged = std::find(changed.begin(), changed.end(), touch) != changed.end();
        // Fingers lifted in an earlier event are left out. One lifted just now is in `changed`, so
        // its ended or cancelled phase is still sent once.
        if (!isChanged && !isDown(*touch))
            continue;
        // Without this, a finger that began or moved in the last event would be reported as doing
        // so again.
        if (!isChanged)
            touch->setPhase(UITouchPhase::stationary);
        touch->setTimestamp(now);
        all.push_back(touch);
    }
    m_window->sendEvent(make<UIEvent>(all, now));
}

std::vector<std::size_t> TouchSession::down(const std::vector<CGPoint>& points)
{
    std::vector<std::size_t> indices;
    UITouchSet changed;
    for (CGPoint point : points) {
        auto touch = make<UITouch>();
        touch->setWindow(m_window);
        touch->setInitialLocation(point);
        touch->setPhase(UITouchPhase::began);
        // The index is taken before the push, so it is the slot the new touch is about to fill.
        indices.push_back(m_fingers.size());
        m_fingers.push_back(touch);
        changed.push_back(touch);
    }
    send(changed);
    return indices;
}

void TouchSession::move(const std::vector<std::size_t>& fingers, const std::vector<CGPoint>& points)
{
    UITouchSet changed;
    // The shorter list decides how many fingers move; surplus entries are ignored, as are unknown
    // indices and lifted fingers.
    for (std::size_t i = 0; i < fingers.size() && i < points.size(); ++i) {
        if (fingers[i] >= m_fingers.size() || !isDown(*m_fingers[fingers[i]]))
            continue;
        auto& touch = m_fingers[fingers[i]];
        touch->moveTo(points[i]);
        touch->setPhase(UITouchPhase::moved);
        changed.push_back(touch);
    }
    if (!changed.empty())
        send(changed);
}

void TouchSession::up(const std::vector<std::size_t>& fingers)
{
    UITouchSet changed;
    for (std::size_t index : fingers) {
        if (index >= m_fingers.size() || !isDown(*m_fingers[index]))
            continue;
        auto& touch = m_fingers[index];
        // Moving the touch to where it already is makes the previous location equal the current
        // one, so the lift itself carries no movement.
        touch->moveTo(touch->windowLocation());
        touch->setPhase(UITouchPhase::ended);
        changed.push_back(touch);
    }
    if (!changed.empty())
        send(changed);
}

void TouchSession::cancel(const std::vector<std::size_t>& fingers)
{
    UITouchSet changed;
    for (std::size_t index : fingers) {
        if (index >= m_fingers.size() || !isDown(*m_fingers[index]))
            continue;
        m_fingers[index]->setPhase(UITouchPhase::cancelled);
        changed.push_back(m_fingers[index]);
    }
    if (!changed.empty())
        send(changed);
}

void TouchSession::upAll()
{
    // The indices are gathered first so that all the fingers lift in a single event.
    std::vector<std::size_t> downFingers;
    for (std::size_t i = 0; i < m_fingers.size(); ++i) {
        if (isDown(*m_fingers[i]))
            downFingers.push_back(i);
    }
    up(downFingers);
}

void tap(CGPoint point, int count, UIWindow* window)
{
    TouchSession session(window);
    if (!session.hasWindow())
        return;
    for (int i = 0; i < count; ++i) {
        // The gap comes before every tap but the first, so no time passes after the last lift. Two
        // taps take 0.05 + 0.1 + 0.05 = 0.2 s.
        if (i > 0)
            Clock::advance(tapGap);
        auto finger = session.down({ point });
        Clock::advance(tapHold);
        session.up(finger);
    }
}

void press(CGPoint point, double seconds, UIWindow* window)
{
    TouchSession session(window);
    if (!session.hasWindow())
        return;
    auto finger = session.down({ point });
    // A negative duration counts as zero.
    Clock::advance(std::max(0.0, seconds));
    session.up(finger);
}

void drag(CGPoint from, CGPoint to, double seconds, int steps, UIWindow* window)
{
    TouchSession session(window);
    if (!session.hasWindow())
        return;
    // At least one step keeps the division below valid and makes sure the finger reaches `to`.
    steps = std::max(1, steps);
    auto finger = session.down({ from });
    for (int i = 1; i <= steps; ++i) {
        // Time passes before each move: 1 s in 10 steps gives a move every 0.1 s, and the lift
        // follows the last move with no further advance.
        Clock::advance(std::max(0.0, seconds) / steps);
        session.move(finger, { lerp(from, to, static_cast<double>(i) / steps) });
    }
    session.up(finger);
}

namespace {

// Radius and angle both run evenly from (50, 0) to their end values. pinch() holds the angle at 0
// and rotate() holds the radius at 50.
void twoFingers(CGPoint centre, double seconds, UIWindow* window, double endRadius, double endAngle)
{
    TouchSession session(window);
    if (!session.hasWindow())
        return;
    auto place = [&](double radius, double angle) {
        CGPoint offset { radius * std::cos(angle), radius * std::sin(angle) };
        // The fingers mirror each other about `centre`, so their midpoint stays put throughout.
        return std::vector<CGPoint> { centre - offset, centre + offset };
    };
    auto fingers = session.down(place(twoFingerRadius, 0));
    for (int i = 1; i <= twoFingerSteps; ++i) {
        Clock::advance(std::max(0.0, seconds) / twoFingerSteps);
        double t = static_cast<double>(i) / twoFingerSteps;
        // For a pinch with scale 2 the end radius is 100, so step 5 of 10 places the fingers at 50
        // + 50 × 0.5 = 75 points from the centre.
        session.move(fingers, place(twoFingerRadius + (endRadius - twoFingerRadius) * t, endAngle * t));
    }
    session.up(fingers);
}

} // namespace

void pinch(CGPoint centre, double scale, double seconds, UIWindow* window)
{
    // A scale that is zero, negative or not finite counts as 1: the events are still sent, but the
    // fingers stay in place.
    twoFingers(centre, seconds, window, twoFingerRadius * (std::isfinite(scale) && scale > 0 ? scale : 1), 0);
}

void rotate(CGPoint centre, double radians, double seconds, UIWindow* window)
{
    twoFingers(centre, seconds, window, twoFingerRadius, std::isfinite(radians) ? radians : 0);
}

} // namespace UITouchSynthesis
