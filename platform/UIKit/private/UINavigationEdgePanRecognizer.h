#pragma once
// The navigation controller's edge swipe: a pan that only begins for a finger that came down
// within the edge band and moves mostly sideways, while there is a page to go back to. The
// controller owns it (through its view); the link back is a borrow the controller outlives.
#include <UIKit/UIPanGestureRecognizer.h>

class UINavigationController;

class UINavigationEdgePanRecognizer : public UIPanGestureRecognizer {
public:
    OBJC_CLASS_WITH_METHODS(UINavigationEdgePanRecognizer, UIPanGestureRecognizer)

    UINavigationEdgePanRecognizer() = default;
    explicit UINavigationEdgePanRecognizer(UINavigationController* controller)
        : m_controller(controller)
    {
    }

    static SEL action();
    void touchesBegan(const UITouchSet& touches, const Ref<UIEvent>& event) override;
    void touchesMoved(const UITouchSet& touches, const Ref<UIEvent>& event) override;

private:
    void handle(Ref<UIGestureRecognizer> recognizer);

    UINavigationController* m_controller = nullptr;
    CGPoint m_start {};
};
