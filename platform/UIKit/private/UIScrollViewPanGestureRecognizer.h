#pragma once
// The pan a scroll view owns: it reports a touch coming down (so a moving scroll view stops
// under the finger), fails when the finger sets off mostly along an axis the scroll view cannot
// scroll, and sends its own action to the scroll view it belongs to. The scroll view owns it;
// the link back is a borrow the scroll view outlives.
#include <UIKit/UIPanGestureRecognizer.h>

class UIScrollView;

class UIScrollViewPanGestureRecognizer : public UIPanGestureRecognizer {
public:
    OBJC_CLASS_WITH_METHODS(UIScrollViewPanGestureRecognizer, UIPanGestureRecognizer)

    UIScrollViewPanGestureRecognizer() = default;
    explicit UIScrollViewPanGestureRecognizer(UIScrollView* scrollView)
        : m_scrollView(scrollView)
    {
    }

    static SEL action();

    void touchesBegan(const UITouchSet& touches, const Ref<UIEvent>& event) override;
    void touchesMoved(const UITouchSet& touches, const Ref<UIEvent>& event) override;

private:
    void handle(Ref<UIGestureRecognizer> recognizer);

    UIScrollView* m_scrollView = nullptr;
    CGPoint m_start {}; // window points where the first finger came down
};
