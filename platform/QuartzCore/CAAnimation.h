#pragma once
// Explicit animations. The model:
//  - A layer's model value changes at once when set; an animation never changes it. An
//    animation is a record (key path, from / to / by, begin time, duration, curve or spring,
//    repeat, fill mode, completion) that the *presentation* value follows on the process clock
//    (Clock::now(); CACurrentMediaTime() reads the same clock).
//  - addAnimation:forKey: stores a copy (later changes to the original do nothing). A begin time
//    of 0 means "now"; a delay is a begin time of CACurrentMediaTime() + delay. Duration 0 means
//    0.25 s.
//  - Missing end points are filled as on the device: from + to, from + by (to = from + by),
//    by + to (from = to − by); to only: from = the presentation value when the animation was
//    added; from only: to = the current model value; by only: from the presentation value when
//    added, to that plus by; none: from the presentation value when added to the current model
//    value.
//  - Several animations may act on one key path: they apply in the order they were added, each
//    replacing the value (or adding to it when `additive`).
//  - Before its begin time an animation shows nothing unless its fill mode is backwards / both;
//    after its end it shows nothing unless the fill mode is forwards / both and it is not
//    removed on completion.
//  - Stop: when the active duration has passed, the main loop (a timer at the end deadline, so
//    the manual clock fires it) removes the animation (if removedOnCompletion) and reports
//    finished = true. Removing it earlier (removeAnimationForKey:, removeAllAnimations, adding
//    another under the same key, the layer going away) reports finished = false on the main
//    loop. Each animation stops once. An infinitely repeating animation stops only by removal.
//  - The report goes to the weak delegate (animationDidStop:finished:) and to the completion
//    closure, in that order. On the device an animation retains its delegate; here it is weak,
//    and code that needs the delegate kept alive keeps it itself or uses the closure, which owns
//    what it captures.
//
// Threads: animations are made, added and removed on the main thread.
#include <ObjC/NSObject.h>
#include <QuartzCore/CAMediaTimingFunction.h>
#include <QuartzCore/CAValue.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CALayer;
class CAAnimation;
struct CATransactionGroup;

// The process clock in seconds (Clock::now()).
double CACurrentMediaTime();

enum class CAMediaTimingFillMode { removed, forwards, backwards, both };
inline constexpr CAMediaTimingFillMode kCAFillModeRemoved = CAMediaTimingFillMode::removed;
inline constexpr CAMediaTimingFillMode kCAFillModeForwards = CAMediaTimingFillMode::forwards;
inline constexpr CAMediaTimingFillMode kCAFillModeBackwards = CAMediaTimingFillMode::backwards;
inline constexpr CAMediaTimingFillMode kCAFillModeBoth = CAMediaTimingFillMode::both;

class CAAnimationDelegate {
public:
    virtual ~CAAnimationDelegate() = default;
    // When the animation's begin time is reached (on the main loop).
    virtual void animationDidStart(CAAnimation* animation) { }
    virtual void animationDidStop(CAAnimation* animation, bool finished) { }
};

class CAAnimation : public NSObject {
public:
    OBJC_CLASS(CAAnimation, NSObject)
    static Ref<CAAnimation> animation() { return make<CAAnimation>(); }

    // Absolute time on the process clock; 0 = when added.
    double beginTime() const { return m_beginTime; }
    void setBeginTime(double time) { m_beginTime = time; }
    // One cycle, seconds; 0 = 0.25.
    double duration() const { return m_duration; }
    void setDuration(double seconds) { m_duration = seconds; }
    double speed() const { return m_speed; }
    void setSpeed(double speed) { m_speed = speed; }
    double timeOffset() const { return m_timeOffset; }
    void setTimeOffset(double offset) { m_timeOffset = offset; }
    // Cycles to run; 0 = one; HUGE_VAL = for ever. Fractions stop part-way.
    double repeatCount() const { return m_repeatCount; }
    void setRepeatCount(double count) { m_repeatCount = count; }
    // Each cycle runs forwards, then backwards.
    bool autoreverses() const { return m_autoreverses; }
    void setAutoreverses(bool autoreverses) { m_autoreverses = autoreverses; }
    CAMediaTimingFillMode fillMode() const { return m_fillMode; }
    void setFillMode(CAMediaTimingFillMode mode) { m_fillMode = mode; }
    bool isRemovedOnCompletion() const { return m_removedOnCompletion; }
    void setRemovedOnCompletion(bool removed) { m_removedOnCompletion = removed; }
    // Absent: linear.
    const std::optional<CAMediaTimingFunction>& timingFunction() const { return m_timingFunction; }
    void setTimingFunction(std::optional<CAMediaTimingFunction> function) { m_timingFunction = function; }

    Ref<CAAnimationDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(Weak<CAAnimationDelegate> delegate) { m_delegate = std::move(delegate); }
    using Completion = std::function<void(bool finished)>;
    void setCompletion(Completion completion) { m_completion = std::move(completion); }

    // A copy with the same settings (what addAnimation:forKey: stores).
    virtual Ref<CAAnimation> copy() const;

    // --- Evaluation (the layer's and the renderer's side) ---

    // duration() with 0 read as 0.25.
    double effectiveDuration() const;
    // Seconds from the begin time to the end of the last cycle (infinite when repeating for ever).
    double activeDuration() const;
    // The time within one cycle (0..effectiveDuration) shown `localTime` seconds after the
    // active period began, or absent when the animation shows nothing then. `holdsAfterEnd`
    // says whether the end value stays (fill forwards and still attached).
    std::optional<double> cycleTime(double localTime, bool holdsAfterEnd) const;
    // Writes the animated value(s) at `cycleTime` into `presentation`; `model` gives current
    // model values for missing end points.
    virtual void applyAt(double cycleTime, CALayer& presentation, const CALayer& model) const { }
    // Fills the end points that depend on the moment of adding (called by addAnimation:forKey:).
    virtual void resolveOnAdd(const CALayer& presentation) { }

    // Reports the stop once (delegate, then completion, then open transactions).
    void reportStop(bool finished);
    void reportStart();
    bool hasStopped() const { return m_stopped; }
    void joinTransactions(std::vector<std::shared_ptr<CATransactionGroup>> groups) { m_groups = std::move(groups); }

protected:
    void copyTimingTo(CAAnimation& other) const;

private:
    double m_beginTime = 0;
    double m_duration = 0;
    double m_speed = 1;
    double m_timeOffset = 0;
    double m_repeatCount = 0;
    bool m_autoreverses = false;
    CAMediaTimingFillMode m_fillMode = CAMediaTimingFillMode::removed;
    bool m_removedOnCompletion = true;
    std::optional<CAMediaTimingFunction> m_timingFunction;
    Weak<CAAnimationDelegate> m_delegate;
    Completion m_completion;
    bool m_stopped = false;
    bool m_started = false;
    std::vector<std::shared_ptr<CATransactionGroup>> m_groups;
};

// An animation of one key path of the layer ("opacity", "position", "transform.scale",
// "strokeEnd", ...: see CALayer::valueForKeyPath).
class CAPropertyAnimation : public CAAnimation {
public:
    OBJC_CLASS(CAPropertyAnimation, CAAnimation)
    const std::string& keyPath() const { return m_keyPath; }
    void setKeyPath(std::string keyPath) { m_keyPath = std::move(keyPath); }
    // The animated value is added to the value underneath instead of replacing it.
    bool isAdditive() const { return m_additive; }
    void setAdditive(bool additive) { m_additive = additive; }

protected:
    void copyPropertyTo(CAPropertyAnimation& other) const;

private:
    std::string m_keyPath;
    bool m_additive = false;
};

class CABasicAnimation : public CAPropertyAnimation {
public:
    OBJC_CLASS(CABasicAnimation, CAPropertyAnimation)
    static Ref<CABasicAnimation> animationWithKeyPath(std::string keyPath);

    const CAValue& fromValue() const { return m_from; }
    void setFromValue(CAValue value) { m_from = std::move(value); }
    const CAValue& toValue() const { return m_to; }
    void setToValue(CAValue value) { m_to = std::move(value); }
    const CAValue& byValue() const { return m_by; }
    void setByValue(CAValue value) { m_by = std::move(value); }

    Ref<CAAnimation> copy() const override;
    void applyAt(double cycleTime, CALayer& presentation, const CALayer& model) const override;
    void resolveOnAdd(const CALayer& presentation) override;

    // The fraction of the change shown at `cycleTime` (the curve; a spring overrides it).
    virtual double progressAt(double cycleTime) const;

protected:
    void copyBasicTo(CABasicAnimation& other) const;

private:
    CAValue m_from, m_to, m_by;
    CAValue m_resolvedFrom; // the presentation value when added, for missing end points
};

// Animations run together on one time line: each child's begin time is relative to the
// group's, and the group's duration cuts them off. Children report no stop of their own; the
// group's timing function is not applied to the children's time.
class CAAnimationGroup : public CAAnimation {
public:
    OBJC_CLASS(CAAnimationGroup, CAAnimation)
    static Ref<CAAnimationGroup> animation() { return make<CAAnimationGroup>(); }

    const std::vector<Ref<CAAnimation>>& animations() const { return m_animations; }
    void setAnimations(std::vector<Ref<CAAnimation>> animations) { m_animations = std::move(animations); }

    Ref<CAAnimation> copy() const override;
    void applyAt(double cycleTime, CALayer& presentation, const CALayer& model) const override;
    void resolveOnAdd(const CALayer& presentation) override;

private:
    std::vector<Ref<CAAnimation>> m_animations;
};
