#pragma once
// The object that manages one presentation: made when a controller is presented, reachable
// through the presented controller's presentationController(). Its delegate (weak) hears
// about dismissals the user makes (a swipe down on a sheet), not programmatic ones.
//
// Main thread only.
#include <ObjC/NSObject.h>

class UIViewController;
class UIPresentationController;

class UIAdaptivePresentationControllerDelegate {
public:
    virtual ~UIAdaptivePresentationControllerDelegate() = default;
    virtual bool presentationControllerShouldDismiss(UIPresentationController* controller) { return true; }
    virtual void presentationControllerWillDismiss(UIPresentationController* controller) { }
    virtual void presentationControllerDidDismiss(UIPresentationController* controller) { }
    virtual void presentationControllerDidAttemptToDismiss(UIPresentationController* controller) { }
};

class UIPresentationController : public NSObject {
public:
    OBJC_CLASS(UIPresentationController, NSObject)

    UIPresentationController(const Ref<UIViewController>& presented, const Ref<UIViewController>& presenting);

    Ref<UIViewController> presentedViewController() const { return m_presented.lock(); }
    Ref<UIViewController> presentingViewController() const { return m_presenting.lock(); }

    // Weak: the delegate must outlive its use, as on the device.
    std::shared_ptr<UIAdaptivePresentationControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<UIAdaptivePresentationControllerDelegate>& delegate) { m_delegate = delegate; }

private:
    Weak<UIViewController> m_presented;
    Weak<UIViewController> m_presenting;
    std::weak_ptr<UIAdaptivePresentationControllerDelegate> m_delegate;
};

// The simulator's `swipe-down`: dismisses the page sheet on top of the key window's
// presentations as a user swipe would (animated), telling its presentation controller's
// delegate (should / will / did dismiss; a controller with isModalInPresentation only gets
// didAttemptToDismiss). False when no sheet is on top.
bool UIKitSwipeDownTopSheet();
