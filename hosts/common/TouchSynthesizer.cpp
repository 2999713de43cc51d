/*
 * Builds touch events and sends them to a window, one event per step for the whole set of fingers.
 * m_touches is the open sequence: down fills it, move updates the same touch objects, and up or
 * cancel sends the last phase and empties it. The scripted gestures are made of these same calls
 * with Clock::advance between them. The window is held weakly, and once it is gone nothing is
 * sent.
 */
#include "TouchSynthesizer.h"

#include <Dispatch/Clock.h>
#include <UIKit/UIEvent.h>
#include <UIKit/UITouch.h>
#include <UIKit/UIWindow.h>

#include <algorithm>
#include <cmath>

namespace {

int stepsFor(double seconds)
{
    // Half a second gives 30 steps. Zero or negative time still gives one, so animate makes at
    // least one move and reaches the target.
    return std::max(1, static_cast<int>(std::lround(seconds * 60)));
}

CGPoint lerp(CGPoint a, CGPoint b, double t)
{
    return { a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t };
}

CGPoint turned(CGPoint p, CGPoint centre, double angle)
{
    double dx = p.x - centre.x, dy = p.y - centre.y;
    // With y pointing down, a finger 50 points right of the centre turned by pi/2 ends 50 points
    // below it, which is clockwise on screen.
    return { centre.x + dx * std::cos(angle) - dy * std::sin(angle), centre.y + dx * std::sin(angle) + dy * std::cos(angle) };
}

} // namespace

void TouchSynthesizer::send(int phase)
{
    auto window = m_window.lock();
    if (!window)
        return;
    double now = Clock::now();
    for (auto& touch : m_touches) {
        touch->setPhase(static_cast<UITouchPhase>(phase));
        touch->setTimestamp(now);
    }
    // The event keeps the touches; the window may let the sequence's views go meanwhile.
    window->sendEvent(make<UIEvent>(m_touches, now));
}

void TouchSynthesizer::down(const std::vector<CGPoint>& fingers)
{
    // Without this the new touches would be appended to the old ones and sent as one larger
    // sequence.
    if (isTouching())
        cancel();
    auto window = m_window.lock();
    if (!window || fingers.empty())
        return;
    for (CGPoint point : fingers) {
        auto touch = make<UITouch>();
        touch->setWindow(window);
        touch->setInitialLocation(point);
        m_touches.push_back(touch);
    }
    send(static_cast<int>(UITouchPhase::began));
}

void TouchSynthesizer::move(const std::vector<CGPoint>& fingers)
{
    if (!isTouching())
        return;
    for (size_t i = 0; i < m_touches.size() && i < fingers.size(); ++i)
        m_touches[i]->moveTo(fingers[i]);
    send(static_cast<int>(UITouchPhase::moved));
}

void TouchSynthesizer::endSequence(int phase)
{
    if (!isTouching())
        return;
    // Sent before clearing, because the event is built from m_touches. The list is emptied even
    // when the window is gone, so isTouching turns false either way.
    send(phase);
    m_touches.clear();
}

void TouchSynthesizer::up()
{
    endSequence(static_cast<int>(UITouchPhase::ended));
}

void TouchSynthesizer::cancel()
{
    endSequence(static_cast<int>(UITouchPhase::cancelled));
}

void TouchSynthesizer::tap(CGPoint point, int count)
{
    for (int i = 0; i < count; ++i) {
        // For a count of 2 the fingers go down at 0 and 0.10 s and lift at 0.05 and 0.15 s; the
        // clock does not move after the last lift.
        if (i > 0)
            Clock::advance(0.05);
        down({ point });
        Clock::advance(0.05);
        up();
    }
}

void TouchSynthesizer::press(CGPoint point, double seconds)
{
    down({ point });
    Clock::advance(std::max(0.0, seconds));
    up();
}

void TouchSynthesizer::animate(int steps, const std::vector<CGPoint>& from, const std::vector<CGPoint>& to, bool rotating,
    CGPoint centre, double radians)
{
    for (int step = 1; step <= steps; ++step) {
        // The clock moves first, so the first move is stamped a step later than the down. The
        // fraction t runs from 1/steps to exactly 1, so the last move lands on the end position.
        Clock::advance(stepSeconds);
        double t = static_cast<double>(step) / steps;
        std::vector<CGPoint> fingers;
        // Rotation turns the start points by part of the angle, which keeps the fingers on their
        // circle; straight interpolation would cut across it.
        for (size_t i = 0; i < from.size(); ++i)
            fingers.push_back(rotating ? turned(from[i], centre, radians * t) : lerp(from[i], to[i], t));
        move(fingers);
    }
}

void TouchSynthesizer::drag(CGPoint from, CGPoint to, double seconds)
{
    down({ from });
    animate(stepsFor(seconds), { from }, { to }, false, {}, 0);
    up();
}

void TouchSynthesizer::pinch(CGPoint centre, double scale, double seconds)
{
    const double half = 50;
    std::vector<CGPoint> from { { centre.x - half, centre.y }, { centre.x + half, centre.y } };
    // A scale of 2 takes each finger from 50 to 100 points off the centre, so the two end 200
    // points apart.
    std::vector<CGPoint> to { { centre.x - half * scale, centre.y }, { centre.x + half * scale, centre.y } };
    down(from);
    animate(stepsFor(seconds), from, to, false, {}, 0);
    up();
}

void TouchSynthesizer::rotate(CGPoint centre, double radians, double seconds)
{
    const double half = 50;
    std::vector<CGPoint> from { { centre.x - half, centre.y }, { centre.x + half, centre.y } };
    down(from);
    // The second list is not read when rotating; the start points just fill the parameter.
    animate(stepsFor(seconds), from, from, true, centre, radians);
    up();
}
