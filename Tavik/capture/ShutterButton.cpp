#include "ShutterButton.h"

#include <UIKit/UILongPressGestureRecognizer.h>
#include <UIKit/UITapGestureRecognizer.h>

// Forwards the recognisers' actions to the button that owns it. It sees the button through a
// plain pointer: the button owns it, and the recognisers (owned by the button too) hold it
// weakly, so it never outlives the button while an action can reach it.
namespace {

class ShutterButtonActions : public NSObject {
public:
    OBJC_CLASS_WITH_METHODS(ShutterButtonActions, NSObject)

    ShutterButtonActions() = default;
    explicit ShutterButtonActions(ShutterButton* owner)
        : m_owner(owner)
    {
    }

    void tap() { objc::msgSend<void>(m_owner, "Tap"); }
    void longPress(Ref<UIGestureRecognizer> recognizer)
    {
        objc::msgSend<void, Ref<UIGestureRecognizer>>(m_owner, "LongPress:", std::move(recognizer));
    }

private:
    ShutterButton* m_owner = nullptr;
};

void ShutterButtonActions::objcRegisterMethods(Class cls)
{
    objc::addMember<&ShutterButtonActions::tap>(cls, "Tap");
    objc::addMember<&ShutterButtonActions::longPress>(cls, "LongPress:");
}

} // namespace

void ShutterButton::objcRegisterMethods(Class cls)
{
    objc::addMember<&ShutterButton::Tap>(cls, "Tap");
    objc::addMember<&ShutterButton::LongPress>(cls, "LongPress:");
    objc::addMember<&ShutterButton::timerFinished>(cls, "timerFinished");
}

ShutterButton::ShutterButton()
    : ShutterButton(CGRectZero)
{
}

ShutterButton::ShutterButton(CGRect frame)
    : UIButton(frame)
{
    createGestureRecognizers();
}

ShutterButton::~ShutterButton() = default;

void ShutterButton::createGestureRecognizers()
{
    auto actions = make<ShutterButtonActions>(this);
    m_actions = actions;

    auto tap = make<UITapGestureRecognizer>(actions, sel_registerName("Tap"));
    auto longPress = make<UILongPressGestureRecognizer>(actions, sel_registerName("LongPress:"));
    longPress->setMinimumPressDuration(minimumLongPressDuration);
    addGestureRecognizer(tap);
    addGestureRecognizer(longPress);
}

void ShutterButton::Tap()
{
    if (!buttonEnabled)
        return;
    auto receiver = delegate.lock();
    if (!receiver)
        return;
    if (toggleCameraTimer)
        receiver->captureButtonTappedWithTimer();
    else
        receiver->captureButtonTapped();
}

void ShutterButton::LongPress(Ref<UIGestureRecognizer> recognizer)
{
    if (!buttonEnabled || !recognizer)
        return;
    switch (recognizer->state()) {
    case UIGestureRecognizerState::began: {
        if (auto receiver = delegate.lock())
            receiver->captureButtonLongPressBegan();
        // Asked afresh: the began call may have let the delegate go.
        if (auto receiver = delegate.lock()) {
            double duration = receiver->captureButtonMaximumDuration();
            if (duration > 0)
                startTimer(duration);
        }
        break;
    }
    case UIGestureRecognizerState::ended:
        invalidateTimer();
        if (auto receiver = delegate.lock())
            receiver->captureButtonLongPressEnded();
        break;
    default:
        break;
    }
}

void ShutterButton::timerFinished()
{
    invalidateTimer();
    if (auto receiver = delegate.lock())
        receiver->captureButtonMaximumDurationReached();
}

void ShutterButton::startTimer(double interval)
{
    // An earlier timer is let go without being invalidated, as the device's button does.
    timer = NSTimer::scheduledTimerWithTimeInterval(interval, this, "timerFinished", nullptr, false);
}

void ShutterButton::invalidateTimer()
{
    if (timer) {
        timer->invalidate();
        timer = nullptr;
    }
}
