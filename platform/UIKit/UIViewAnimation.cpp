// UIView animation blocks on top of layer animations.
//
// A block opens a context; while it is open, each animatable change a setter reports becomes a
// CABasicAnimation (or CASpringAnimation) of that key path on the view's layer, under the key
// path as its key, so a later animation of the same property replaces (interrupts) it. The
// block's completion waits for every animation it made and runs once, on the main loop, with
// finished = true only if all of them finished. A block that made no animation (nothing
// changed, a zero duration, animations disabled) completes on the next main-loop turn with
// finished = true.
#include <UIKit/UIView.h>

#include <Dispatch/MainLoop.h>
#include <QuartzCore/CALayer.h>
#include <QuartzCore/CASpringAnimation.h>
#include <UIKit/NSLayoutConstraint.h>
#include <UIKit/private/UIViewAnimationState.h>

#include <map>
#include <vector>

namespace {

struct BlockState {
    int pending = 0;
    bool allFinished = true;
    bool closed = false;
    bool reported = false;
    UIView::Completion completion;

    void maybeComplete(const std::shared_ptr<BlockState>& self)
    {
        if (!closed || pending > 0 || reported)
            return;
        reported = true;
        if (!completion)
            return;
        // Always from the main loop, never from inside the setter or the block itself.
        MainLoop::shared().post([self] { self->completion(self->allFinished); });
    }
};

struct Context {
    double duration = 0;
    double delay = 0;
    UIViewAnimationOptions options = 0;
    bool spring = false;
    double dampingRatio = 1;
    double initialVelocity = 0;
    bool disabled = false; // performWithoutAnimation
    std::shared_ptr<BlockState> state;
};

std::vector<Context>& contexts()
{
    static std::vector<Context> stack;
    return stack;
}

bool& animationsEnabledFlag()
{
    static bool enabled = true;
    return enabled;
}

// Views with running animations that block touches, by view handle.
std::map<const UIView*, int>& blockingCounts()
{
    static std::map<const UIView*, int> counts;
    return counts;
}

const Context* activeContext()
{
    auto& stack = contexts();
    if (stack.empty())
        return nullptr;
    const Context& top = stack.back();
    if (top.disabled || !animationsEnabledFlag() || top.duration <= 0)
        return nullptr;
    return &top;
}

CAMediaTimingFunction curveFor(UIViewAnimationOptions options)
{
    switch ((options >> 16) & 0xF) {
    case 1: return CAMediaTimingFunction::easeIn();
    case 2: return CAMediaTimingFunction::easeOut();
    case 3: return CAMediaTimingFunction::linear();
    default: return CAMediaTimingFunction::easeInEaseOut();
    }
}

void runBlock(Context context, const UIView::Animations& animations, UIView::Completion completion)
{
    context.state = std::make_shared<BlockState>();
    context.state->completion = std::move(completion);
    auto state = context.state;
    contexts().push_back(std::move(context));
    if (animations)
        animations();
    contexts().pop_back();
    state->closed = true;
    state->maybeComplete(state);
}

} // namespace

namespace UIKitPrivate {

CAValue animationFromValue(const CALayer& layer, const std::string& keyPath)
{
    const Context* context = activeContext();
    if (context && (context->options & UIViewAnimationOptionBeginFromCurrentState)) {
        if (auto presentation = layer.presentationLayer())
            return presentation->valueForKeyPath(keyPath);
    }
    return layer.valueForKeyPath(keyPath);
}

void modelDidChange(UIView& view, CALayer& layer, const std::string& keyPath, const CAValue& from, const CAValue& to)
{
    const Context* context = activeContext();
    if (!context) {
        if (layer.animationForKey(keyPath))
            layer.removeAnimationForKey(keyPath);
        return;
    }
    Ref<CABasicAnimation> animation;
    if (context->spring) {
        auto spring = CASpringAnimation::animationWithKeyPath(keyPath);
        spring->configureForDuration(context->duration, context->dampingRatio);
        spring->setInitialVelocity(context->initialVelocity);
        spring->setDuration(context->duration);
        animation = spring;
    } else {
        animation = CABasicAnimation::animationWithKeyPath(keyPath);
        animation->setDuration(context->duration);
        animation->setTimingFunction(curveFor(context->options));
    }
    animation->setFromValue(from);
    animation->setToValue(to);
    if (context->delay > 0) {
        animation->setBeginTime(CACurrentMediaTime() + context->delay);
        animation->setFillMode(kCAFillModeBackwards);
    }
    auto state = context->state;
    ++state->pending;
    bool blocks = !(context->options & UIViewAnimationOptionAllowUserInteraction);
    std::shared_ptr<UILayoutItemHandle> handle = view.layoutItemHandle();
    if (blocks)
        ++blockingCounts()[&view];
    animation->setCompletion([state, handle, blocks](bool finished) {
        if (blocks && handle->view) {
            auto& counts = blockingCounts();
            auto it = counts.find(handle->view);
            if (it != counts.end() && --it->second <= 0)
                counts.erase(it);
        }
        --state->pending;
        if (!finished)
            state->allFinished = false;
        state->maybeComplete(state);
    });
    layer.addAnimation(animation, keyPath);
}

bool viewHasBlockingAnimations(const UIView& view)
{
    auto& counts = blockingCounts();
    return counts.find(&view) != counts.end();
}

void forgetView(const UIView& view)
{
    blockingCounts().erase(&view);
}

} // namespace UIKitPrivate

void UIView::animateWithDuration(double duration, Animations animations)
{
    animateWithDuration(duration, 0, 0, std::move(animations), nullptr);
}

void UIView::animateWithDuration(double duration, Animations animations, Completion completion)
{
    animateWithDuration(duration, 0, 0, std::move(animations), std::move(completion));
}

void UIView::animateWithDuration(double duration, double delay, UIViewAnimationOptions options, Animations animations,
    Completion completion)
{
    Context context;
    context.duration = duration;
    context.delay = delay;
    context.options = options;
    runBlock(std::move(context), animations, std::move(completion));
}

void UIView::animateWithDuration(double duration, double delay, CGFloat usingSpringWithDamping, CGFloat initialSpringVelocity,
    UIViewAnimationOptions options, Animations animations, Completion completion)
{
    Context context;
    context.duration = duration;
    context.delay = delay;
    context.options = options;
    context.spring = true;
    context.dampingRatio = usingSpringWithDamping;
    context.initialVelocity = initialSpringVelocity;
    runBlock(std::move(context), animations, std::move(completion));
}

void UIView::performWithoutAnimation(const Animations& actions)
{
    Context context;
    context.disabled = true;
    runBlock(std::move(context), actions, nullptr);
}

bool UIView::areAnimationsEnabled()
{
    return animationsEnabledFlag();
}

void UIView::setAnimationsEnabled(bool enabled)
{
    animationsEnabledFlag() = enabled;
}
