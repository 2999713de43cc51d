#pragma once
// A key window with a plain view to put things in, a target that records the actions it gets,
// and a view that records the touches that reach it.
#include "../UIKitFixture.h"

#include <UIKit/UIEvent.h>
#include <UIKit/UIGestureRecognizer.h>
#include <UIKit/UITouch.h>
#include <UIKit/UITouchSynthesis.h>

#include <string>
#include <vector>

namespace InputTesting {

// Receives "Tap" (no argument) and "<name>:" (the recogniser) actions.
class ActionRecorder : public NSObject {
public:
    OBJC_CLASS_WITH_METHODS(ActionRecorder, NSObject)

    struct Call {
        std::string selector;
        UIGestureRecognizerState state;
        CGPoint location;
    };
    std::vector<Call> calls;

    void tap() { calls.push_back({ "Tap", UIGestureRecognizerState::possible, {} }); }
    void gesture(Ref<UIGestureRecognizer> recognizer)
    {
        calls.push_back({ "gesture:", recognizer->state(), recognizer->locationInView(recognizer->view()) });
    }
    std::vector<UIGestureRecognizerState> states() const
    {
        std::vector<UIGestureRecognizerState> result;
        for (const auto& call : calls)
            result.push_back(call.state);
        return result;
    }
};

inline void ActionRecorder::objcRegisterMethods(Class cls)
{
    objc::addMember<&ActionRecorder::tap>(cls, "Tap");
    objc::addMember<&ActionRecorder::gesture>(cls, "gesture:");
}

inline SEL gestureAction() { return sel_registerName("gesture:"); }

// Records each touch phase it is sent ("began", "moved", "ended", "cancelled").
class TouchView : public UIView {
public:
    OBJC_CLASS(TouchView, UIView)
    using UIView::UIView;

    std::vector<std::string> phases;
    void touchesBegan(const UITouchSet&, const Ref<UIEvent>&) override { phases.push_back("began"); }
    void touchesMoved(const UITouchSet&, const Ref<UIEvent>&) override { phases.push_back("moved"); }
    void touchesEnded(const UITouchSet&, const Ref<UIEvent>&) override { phases.push_back("ended"); }
    void touchesCancelled(const UITouchSet&, const Ref<UIEvent>&) override { phases.push_back("cancelled"); }
};

struct InputFixture : UIKitTesting::UIKitFixture {
    Ref<TouchView> area;
    Ref<ActionRecorder> recorder = make<ActionRecorder>();

    void SetUp() override
    {
        UIKitFixture::SetUp();
        area = make<TouchView>(CGRectMake(0, 100, 390, 600));
        root->view()->addSubview(area);
        settle();
    }
    void TearDown() override
    {
        area.reset();
        UIKitFixture::TearDown();
    }

    template<class R>
    Ref<R> attach(const Ref<UIView>& view, SEL action = gestureAction())
    {
        auto recognizer = make<R>(recorder, action);
        view->addGestureRecognizer(recognizer);
        return recognizer;
    }
};

} // namespace InputTesting
