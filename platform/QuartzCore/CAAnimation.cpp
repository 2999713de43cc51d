/*
 * Computes what an animation shows at a given moment and reports its start and stop. A copy
 * carries the settings but not the progress, and resolveOnAdd then records the layer's value for a
 * missing starting point. To evaluate, cycleTime folds local time into one cycle or answers that
 * nothing is shown, and applyAt turns that cycle time into a value written to the presentation
 * layer. A group repeats both steps for its children, using its own cycle time as their clock.
 */
#include <QuartzCore/CAAnimation.h>
#include <QuartzCore/CALayer.h>
#include <QuartzCore/CATransaction.h>

#include <Dispatch/Clock.h>

#include <algorithm>
#include <cmath>

double CACurrentMediaTime() { return Clock::now(); }

// --- CAAnimation ---

void CAAnimation::copyTimingTo(CAAnimation& other) const
{
    // The started and stopped flags and the joined transaction groups are left out, so a copy of a
    // finished animation can run and report anew.
    other.m_beginTime = m_beginTime;
    other.m_duration = m_duration;
    other.m_speed = m_speed;
    other.m_timeOffset = m_timeOffset;
    other.m_repeatCount = m_repeatCount;
    other.m_autoreverses = m_autoreverses;
    other.m_fillMode = m_fillMode;
    other.m_removedOnCompletion = m_removedOnCompletion;
    other.m_timingFunction = m_timingFunction;
    other.m_delegate = m_delegate;
    other.m_completion = m_completion;
}

Ref<CAAnimation> CAAnimation::copy() const
{
    auto c = make<CAAnimation>();
    copyTimingTo(*c);
    return c;
}

double CAAnimation::effectiveDuration() const { return m_duration > 0 ? m_duration : 0.25; }

// A duration of 2 with a repeat count of 1.5 and reversing lasts 2 * 1.5 * 2 = 6 seconds. Speed is
// not applied here.
double CAAnimation::activeDuration() const
{
    double cycles = m_repeatCount > 0 ? m_repeatCount : 1;
    if (std::isinf(cycles))
        return INFINITY;
    return effectiveDuration() * cycles * (m_autoreverses ? 2 : 1);
}

std::optional<double> CAAnimation::cycleTime(double localTime, bool holdsAfterEnd) const
{
    const double d = effectiveDuration();
    const double period = d * (m_autoreverses ? 2 : 1);
    const double active = activeDuration();
    if (localTime < 0) {
        if (m_fillMode == CAMediaTimingFillMode::backwards || m_fillMode == CAMediaTimingFillMode::both)
            return 0.0;
        return std::nullopt;
    }
    if (localTime >= active) {
        bool fillsForwards = m_fillMode == CAMediaTimingFillMode::forwards || m_fillMode == CAMediaTimingFillMode::both;
        if (!fillsForwards || !holdsAfterEnd)
            return std::nullopt;
        // The value the last cycle ended on: a whole cycle ends at its end (or back at its
        // start when it reverses); a fractional repeat count stops part-way.
        double into = std::fmod(active, period);
        // A 2 second cycle repeated 1.5 times is active for 3 seconds and leaves 1 here, so the
        // halfway value is held. Zero needs its own case: the fold below would show the start of a
        // finished one-way cycle.
        if (into == 0)
            return m_autoreverses ? 0.0 : d;
        return into <= d ? into : 2 * d - into;
    }
    // A reversing 2 second cycle has a period of 4, so local time 3 maps to 1 on the way back.
    double into = std::fmod(localTime, period);
    return into <= d ? into : 2 * d - into;
}

void CAAnimation::reportStart()
{
    // A start arriving after the stop is dropped, so the delegate never hears of them in the wrong
    // order.
    if (m_started || m_stopped)
        return;
    m_started = true;
    if (auto delegate = m_delegate.lock())
        delegate->animationDidStart(this);
}

void CAAnimation::reportStop(bool finished)
{
    if (m_stopped)
        return;
    // Set before any callback runs, so a callback that leads back here returns at the check above.
    m_stopped = true;
    Ref<CAAnimation> keep = ref(this); // a completion may drop the last reference
    if (auto delegate = m_delegate.lock())
        delegate->animationDidStop(this, finished);
    if (m_completion) {
        Completion completion = std::move(m_completion);
        completion(finished);
    }
    for (auto& group : std::exchange(m_groups, {}))
        group->animationStopped();
}

// --- CAPropertyAnimation ---

void CAPropertyAnimation::copyPropertyTo(CAPropertyAnimation& other) const
{
    copyTimingTo(other);
    other.m_keyPath = m_keyPath;
    other.m_additive = m_additive;
}

// --- CABasicAnimation ---

Ref<CABasicAnimation> CABasicAnimation::animationWithKeyPath(std::string keyPath)
{
    auto a = make<CABasicAnimation>();
    a->setKeyPath(std::move(keyPath));
    return a;
}

void CABasicAnimation::copyBasicTo(CABasicAnimation& other) const
{
    copyPropertyTo(other);
    other.m_from = m_from;
    other.m_to = m_to;
    other.m_by = m_by;
    other.m_resolvedFrom = m_resolvedFrom;
}

Ref<CAAnimation> CABasicAnimation::copy() const
{
    auto c = make<CABasicAnimation>();
    copyBasicTo(*c);
    return c;
}

// The value is captured once, at adding, so later changes to the layer do not move the starting
// point.
void CABasicAnimation::resolveOnAdd(const CALayer& presentation)
{
    if (CAValueIsEmpty(m_from))
        m_resolvedFrom = presentation.valueForKeyPath(keyPath());
}

double CABasicAnimation::progressAt(double cycleTime) const
{
    double x = cycleTime / effectiveDuration();
    return timingFunction() ? timingFunction()->valueAt(x) : std::clamp(x, 0.0, 1.0);
}

void CABasicAnimation::applyAt(double cycleTime, CALayer& presentation, const CALayer& model) const
{
    const bool hasFrom = !CAValueIsEmpty(m_from), hasTo = !CAValueIsEmpty(m_to), hasBy = !CAValueIsEmpty(m_by);
    CAValue from, to;
    if (hasFrom && hasTo) {
        from = m_from;
        to = m_to;
    } else if (hasFrom && hasBy) {
        from = m_from;
        to = CAValueAdd(m_from, m_by);
    } else if (hasBy && hasTo) {
        // With a to value of 10 and a by value of 4 the animation starts at 6, and the captured
        // value is not used.
        from = CAValueSubtract(m_to, m_by);
        to = m_to;
    } else if (hasFrom) {
        from = m_from;
        to = model.valueForKeyPath(keyPath());
    } else if (hasTo) {
        from = m_resolvedFrom;
        to = m_to;
    } else if (hasBy) {
        from = m_resolvedFrom;
        to = CAValueAdd(m_resolvedFrom, m_by);
    } else {
        from = m_resolvedFrom;
        to = model.valueForKeyPath(keyPath());
    }
    if (CAValueIsEmpty(from))
        from = to; // a key the layer does not have, or a nil shadow path: jump
    CAValue value = CAValueInterpolate(from, to, progressAt(cycleTime));
    // An additive animation reads what earlier ones have already written: 5 there plus an
    // interpolated 3 shows 8.
    if (isAdditive())
        value = CAValueAdd(presentation.valueForKeyPath(keyPath()), value);
    presentation.setValueForKeyPath(keyPath(), value);
}

// --- CAAnimationGroup ---

Ref<CAAnimation> CAAnimationGroup::copy() const
{
    auto c = make<CAAnimationGroup>();
    copyTimingTo(*c);
    // Children are copied as well, so later changes to the originals do not reach this group. Null
    // entries are dropped here because the methods below dereference every child.
    for (const Ref<CAAnimation>& a : m_animations)
        if (a)
            c->m_animations.push_back(a->copy());
    return c;
}

void CAAnimationGroup::resolveOnAdd(const CALayer& presentation)
{
    for (const Ref<CAAnimation>& a : m_animations)
        a->resolveOnAdd(presentation);
}

void CAAnimationGroup::applyAt(double cycleTime, CALayer& presentation, const CALayer& model) const
{
    for (const Ref<CAAnimation>& a : m_animations) {
        // A child with begin time 0.5 and speed 2 is at local time 2 when the group is at 1.5.
        double local = (cycleTime - a->beginTime()) * a->speed() + a->timeOffset();
        // Inside a group a child holds its end value when it fills forwards.
        if (auto t = a->cycleTime(local, true))
            a->applyAt(*t, presentation, model);
    }
}
