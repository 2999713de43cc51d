// CALayer's animation bookkeeping: storing copies, stopping them on time or early, and the
// presentation values.
#include <QuartzCore/CALayer.h>
#include <QuartzCore/CATransaction.h>

#include <Dispatch/Clock.h>

#include <algorithm>

// The layer stores and schedules a copy, never the object passed in. The entry joins m_animations
// only at the end, once its begin time, end points and timer are settled.
void CALayer::addAnimation(const Ref<CAAnimation>& animation, const std::string& key)
{
    if (!animation)
        return;
    // A non-empty key names at most one animation, so the old one goes first and is reported as
    // not finished. Animations without a key replace nothing and run side by side.
    if (!key.empty())
        removeAnimationForKey(key);
    Ref<CAAnimation> copy = animation->copy();
    double now = Clock::now();
    if (copy->beginTime() == 0)
        copy->setBeginTime(now);
    {
        // End points that depend on "now" come from the presentation before this animation.
        Ref<CALayer> presentation = presentationLayer();
        copy->resolveOnAdd(*presentation);
    }
    auto groups = CATransaction::openGroups();
    for (auto& group : groups)
        ++group->pending;
    copy->joinTransactions(std::move(groups));

    AnimationEntry entry { key, copy, 0 };
    double speed = copy->speed();
    double active = copy->activeDuration();
    // With no positive speed or no finite duration there is no end to wait for: timer stays 0 and
    // the entry remains until it is removed.
    if (speed > 0 && std::isfinite(active)) {
        // The moment when local time in applyAnimations reaches the active duration. Begin 100,
        // duration 3, offset 1 and speed 2 give 101, where local time is (101 - 100) * 2 + 1 = 3.
        double end = copy->beginTime() + (active - copy->timeOffset()) / speed;
        // Weak, so that a waiting timer keeps neither the layer nor the animation alive.
        Weak<CALayer> weakLayer = std::static_pointer_cast<CALayer>(shared_from_this());
        Weak<CAAnimation> weakAnimation = copy;
        entry.timer = MainLoop::shared().schedule(std::max(end, now), [weakLayer, weakAnimation] {
            Ref<CALayer> layer = weakLayer.lock();
            Ref<CAAnimation> animation = weakAnimation.lock();
            if (layer && animation)
                layer->animationEnded(animation.get());
        });
    }
    // The start report, at the begin time.
    Ref<CAAnimation> started = copy;
    if (copy->beginTime() <= now)
        MainLoop::shared().post([started] { started->reportStart(); });
    else
        MainLoop::shared().schedule(copy->beginTime(), [started] { started->reportStart(); });
    m_animations.push_back(std::move(entry));
    changed();
}

void CALayer::animationEnded(const CAAnimation* animation)
{
    // Matched by object, not by key, so a newer animation under the same key is not ended in its
    // place.
    auto it = std::find_if(m_animations.begin(), m_animations.end(),
        [animation](const AnimationEntry& e) { return e.animation.get() == animation; });
    if (it == m_animations.end())
        return;
    // This timer has fired; clearing it keeps stopEntry from cancelling it later if the entry
    // stays.
    it->timer = 0;
    // Held here because erase drops the entry's reference while the report below still needs the
    // animation.
    Ref<CAAnimation> stopped = it->animation;
    if (stopped->isRemovedOnCompletion()) {
        m_animations.erase(it);
        changed(); // back to the model values
    }
    stopped->reportStop(true);
}

void CALayer::stopEntry(AnimationEntry& entry, bool finished)
{
    if (entry.timer)
        MainLoop::shared().cancel(entry.timer);
    entry.timer = 0;
    Ref<CAAnimation> animation = entry.animation;
    // An animation kept after its end may have reported its stop already; this check avoids a
    // second report on removal.
    if (!animation->hasStopped())
        MainLoop::shared().post([animation, finished] { animation->reportStop(finished); });
}

void CALayer::removeAnimationForKey(const std::string& key)
{
    if (key.empty())
        return;
    auto it = std::find_if(m_animations.begin(), m_animations.end(), [&key](const AnimationEntry& e) { return e.key == key; });
    if (it == m_animations.end())
        return;
    // Moved out before the erase, because stopEntry still needs the timer and the animation.
    AnimationEntry entry = std::move(*it);
    m_animations.erase(it);
    changed();
    stopEntry(entry, false);
}

void CALayer::removeAllAnimations()
{
    std::vector<AnimationEntry> entries = std::move(m_animations);
    // The content of a moved-from vector is unspecified, so it is emptied before changed() runs.
    m_animations.clear();
    if (!entries.empty())
        changed();
    for (AnimationEntry& entry : entries)
        stopEntry(entry, false);
}

Ref<CAAnimation> CALayer::animationForKey(const std::string& key) const
{
    if (key.empty())
        return nullptr;
    for (const AnimationEntry& e : m_animations)
        if (e.key == key)
            return e.animation;
    return nullptr;
}

std::vector<std::string> CALayer::animationKeys() const
{
    std::vector<std::string> keys;
    for (const AnimationEntry& e : m_animations)
        if (!e.key.empty())
            keys.push_back(e.key);
    return keys;
}

void CALayer::applyAnimations(CALayer& presentation, double now) const
{
    // Applied in the order added, so a later animation works on top of what earlier ones left in
    // the copy.
    for (const AnimationEntry& e : m_animations) {
        const CAAnimation& a = *e.animation;
        double local = (now - a.beginTime()) * a.speed() + a.timeOffset();
        if (auto t = a.cycleTime(local, !a.isRemovedOnCompletion()))
            a.applyAt(*t, presentation, *this);
    }
}

Ref<CALayer> CALayer::presentationLayer() const
{
    Ref<CALayer> copy = makeCopy();
    copy->m_model = ref(this);
    applyAnimations(*copy, Clock::now());
    return copy;
}

CAValue CALayer::presentationValueForKeyPath(std::string_view keyPath) const
{
    // With nothing animating, the model's value is the answer and no copy of the layer is needed.
    if (m_animations.empty())
        return valueForKeyPath(keyPath);
    return presentationLayer()->valueForKeyPath(keyPath);
}
