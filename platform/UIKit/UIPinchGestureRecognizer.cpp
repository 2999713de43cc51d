/*
 * Turns the first two held touches into a scale and a rotation. Both recognizers take a baseline
 * when the second finger lands, recompute their value and velocity on each move, and stay possible
 * until the change reaches their hysteresis. From then on each measured move reports changed,
 * until fewer than two fingers remain. The pinch measures the current spread against a base
 * spread, while the rotation adds up the small turns between moves.
 */
#include <UIKit/UIPinchGestureRecognizer.h>

#include <Dispatch/Clock.h>

#include <cmath>
#include <numbers>

namespace {

// The two fingers of the gesture: the first two held.
bool firstTwo(const UITouchSet& touches, CGPoint& a, CGPoint& b)
{
    if (touches.size() < 2)
        return false;
    a = touches[0]->windowLocation();
    b = touches[1]->windowLocation();
    return true;
}

// The subtraction relies on numberOfTouches() still counting the touches being lifted: with two
// held and one lifting, one remains.
long remainingAfter(const UIGestureRecognizer& recognizer, const UITouchSet& lifted)
{
    return recognizer.numberOfTouches() - static_cast<long>(lifted.size());
}

} // namespace

// --- Pinch ---------------------------------------------------------------------------------------

double UIPinchGestureRecognizer::spread() const
{
    CGPoint a, b;
    // Zero stands for "no reading" here; touchesMoved and setScale both skip a spread that is not
    // positive.
    if (!firstTwo(touches(), a, b))
        return 0;
    return std::hypot(b.x - a.x, b.y - a.y);
}

void UIPinchGestureRecognizer::setScale(double scale)
{
    m_scale = scale;
    m_baseScale = scale;
    // Later moves are measured from this point. If the spread went from 100 to 150 and scale is
    // set to 1, a spread of 300 then reads 2, not 3. With fewer than two fingers the old base
    // spread stays.
    double now = spread();
    if (now > 0)
        m_baseSpread = now;
}

void UIPinchGestureRecognizer::touchesBegan(const UITouchSet&, const Ref<UIEvent>&)
{
    // A third finger does not match this test, so it leaves the baseline alone.
    if (numberOfTouches() == 2 && state() == UIGestureRecognizerState::possible) {
        m_startSpread = m_baseSpread = spread();
        m_baseScale = m_scale = 1;
        m_lastTime = Clock::now();
    }
}

void UIPinchGestureRecognizer::touchesMoved(const UITouchSet&, const Ref<UIEvent>&)
{
    double now = spread();
    if (now <= 0 || m_baseSpread <= 0)
        return;
    double previous = m_scale;
    m_scale = m_baseScale * now / m_baseSpread;
    double time = Clock::now();
    // Two moves at the same clock time keep the previous velocity instead of dividing by zero.
    if (time > m_lastTime)
        m_velocity = (m_scale - previous) / (time - m_lastTime);
    m_lastTime = time;
    // The scale is already updated while still possible, so began reports the real value: from 100
    // to 108 points it is 1.08.
    if (state() == UIGestureRecognizerState::possible) {
        if (std::fabs(now - m_startSpread) >= hysteresis)
            setState(UIGestureRecognizerState::began);
        return;
    }
    setState(UIGestureRecognizerState::changed);
}

void UIPinchGestureRecognizer::touchesEnded(const UITouchSet& touches, const Ref<UIEvent>&)
{
    long remaining = remainingAfter(*this, touches);
    if (state() == UIGestureRecognizerState::possible) {
        // One finger left keeps the gesture possible, so a new second finger can start it afresh.
        if (remaining <= 0)
            setState(UIGestureRecognizerState::failed);
        return;
    }
    if (remaining < 2)
        setState(UIGestureRecognizerState::ended);
}

void UIPinchGestureRecognizer::reset()
{
    UIGestureRecognizer::reset();
    m_scale = m_baseScale = 1;
    m_velocity = 0;
    m_startSpread = m_baseSpread = 0;
}

// --- Rotation ------------------------------------------------------------------------------------

double UIRotationGestureRecognizer::angle() const
{
    CGPoint a, b;
    if (!firstTwo(touches(), a, b))
        return 0;
    return std::atan2(b.y - a.y, b.x - a.x);
}

void UIRotationGestureRecognizer::touchesBegan(const UITouchSet&, const Ref<UIEvent>&)
{
    if (numberOfTouches() == 2 && state() == UIGestureRecognizerState::possible) {
        m_lastAngle = angle();
        m_rotation = m_turned = 0;
        m_lastTime = Clock::now();
        m_tracking = true;
    }
}

void UIRotationGestureRecognizer::touchesMoved(const UITouchSet&, const Ref<UIEvent>&)
{
    if (!m_tracking || numberOfTouches() < 2)
        return;
    double now = angle();
    // atan2 jumps at ±π: from 3.1 to -3.1 the raw difference is -6.2, which the loops below turn
    // into about 0.083.
    double delta = now - m_lastAngle;
    // The shorter way round: crossing ±π is a small turn, not a full one.
    while (delta > std::numbers::pi)
        delta -= 2 * std::numbers::pi;
    while (delta < -std::numbers::pi)
        delta += 2 * std::numbers::pi;
    m_lastAngle = now;
    m_rotation += delta;
    // Kept apart from m_rotation so that setRotation cannot affect the hysteresis test.
    m_turned += delta;
    double time = Clock::now();
    if (time > m_lastTime)
        m_velocity = delta / (time - m_lastTime);
    m_lastTime = time;
    if (state() == UIGestureRecognizerState::possible) {
        if (std::fabs(m_turned) >= hysteresis)
            setState(UIGestureRecognizerState::began);
        return;
    }
    setState(UIGestureRecognizerState::changed);
}

void UIRotationGestureRecognizer::touchesEnded(const UITouchSet& touches, const Ref<UIEvent>&)
{
    long remaining = remainingAfter(*this, touches);
    // Cleared even while still possible, so moves are ignored until touchesBegan takes a new
    // starting angle.
    if (remaining < 2)
        m_tracking = false;
    if (state() == UIGestureRecognizerState::possible) {
        if (remaining <= 0)
            setState(UIGestureRecognizerState::failed);
        return;
    }
    if (remaining < 2)
        setState(UIGestureRecognizerState::ended);
}

void UIRotationGestureRecognizer::reset()
{
    UIGestureRecognizer::reset();
    m_rotation = m_turned = m_velocity = 0;
    m_tracking = false;
}
