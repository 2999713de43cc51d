/*
 * Puts one slider on screen for a test and lets the test see what the slider reports. SetUp builds
 * slider and marker inside the base fixture's root view, attaches the recorder, lets everything
 * settle and empties the device log, so a test starts with no events and no haptics. Tests then
 * send touches at window points from onBar(), drain control events with take(), and read ticks
 * with haptics(). The recorder is attached after the first colour is written; attached earlier, it
 * would begin with a "valueChanged".
 */
#pragma once
// A vertical colour slider with its marker on the left, placed as the editor places it on the
// default device: window rect (342.5, 327, 15, 190) in a full-screen container, colour white,
// laid out. The recorder hears every control event by name.
#include <Tavik/editor/ColorSlider/ColorSlider.h>

#include <platform/UIKit/UIKitFixture.h>

#include <Foundation/DeviceLog.h>
#include <UIKit/UITouchSynthesis.h>

#include <string>
#include <vector>

namespace ColorSliderTesting {

class EventRecorder : public NSObject {
public:
    OBJC_CLASS_WITH_METHODS(EventRecorder, NSObject)
    std::vector<std::string> events;
    void touchDown() { events.push_back("touchDown"); }
    void valueChanged() { events.push_back("valueChanged"); }
    void touchUpInside() { events.push_back("touchUpInside"); }
    void touchUpOutside() { events.push_back("touchUpOutside"); }
    void touchCancel() { events.push_back("touchCancel"); }
    void other() { events.push_back("other"); }

    void listen(UIControl& control)
    {
        auto self = ref(this);
        control.addTarget(self, sel_registerName("touchDown"), UIControlEventTouchDown);
        control.addTarget(self, sel_registerName("valueChanged"), UIControlEventValueChanged);
        control.addTarget(self, sel_registerName("touchUpInside"), UIControlEventTouchUpInside);
        control.addTarget(self, sel_registerName("touchUpOutside"), UIControlEventTouchUpOutside);
        control.addTarget(self, sel_registerName("touchCancel"), UIControlEventTouchCancel);
        // Whatever is not one of the five named events lands in "other", so an unexpected event
        // breaks an exact list comparison instead of going unnoticed.
        control.addTarget(self, sel_registerName("other"),
            UIControlEventAllEvents & ~(UIControlEventTouchDown | UIControlEventValueChanged | UIControlEventTouchUpInside
                | UIControlEventTouchUpOutside | UIControlEventTouchCancel));
    }
    std::vector<std::string> take()
    {
        // A moved-from vector has no guaranteed content, so the clear() is what makes the next
        // take() start from an empty list.
        auto list = std::move(events);
        events.clear();
        return list;
    }
};

// These names have to match the selectors passed to addTarget() in listen().
inline void EventRecorder::objcRegisterMethods(Class cls)
{
    objc::addMember<&EventRecorder::touchDown>(cls, "touchDown");
    objc::addMember<&EventRecorder::valueChanged>(cls, "valueChanged");
    objc::addMember<&EventRecorder::touchUpInside>(cls, "touchUpInside");
    objc::addMember<&EventRecorder::touchUpOutside>(cls, "touchUpOutside");
    objc::addMember<&EventRecorder::touchCancel>(cls, "touchCancel");
    objc::addMember<&EventRecorder::other>(cls, "other");
}

// Returns the haptic entries in the log, in the order DeviceLog gives them. Callers clear the log
// first to limit the result to one gesture.
inline std::vector<std::string> haptics()
{
    std::vector<std::string> details;
    for (const auto& event : DeviceLog::events("haptic"))
        details.push_back(event.detail);
    return details;
}

struct ColorSliderFixture : UIKitTesting::UIKitFixture {
    Ref<ColorSlider> slider;
    Ref<DefaultPreviewView> marker;
    Ref<UIView> container;
    Ref<EventRecorder> recorder = make<EventRecorder>();

    static constexpr CGRect frame { { 342.5, 327 }, { 15, 190 } };

    void SetUp() override
    {
        UIKitFixture::SetUp();
        container = root->view();
        slider = make<ColorSlider>(COrientation::vertical, DefaultPreviewView::Side::left);
        marker = std::dynamic_pointer_cast<DefaultPreviewView>(slider->previewView());
        // The colour comes before the first layout because that layout places the marker from it;
        // a later write leaves the marker where it is.
        slider->setColor(UIColor::whiteColor());
        container->addSubview(slider);
        slider->setFrame(frame);
        container->layoutIfNeeded();
        recorder->listen(*slider);
        settle();
        DeviceLog::clear();
    }
    void TearDown() override
    {
        // The fixture's own references go first, before the base class takes down what it set up.
        slider.reset();
        marker.reset();
        container.reset();
        UIKitFixture::TearDown();
    }

    // The window point on the bar's axis at this fraction of its length.
    static CGPoint onBar(double fraction) { return { 350, frame.origin.y + frame.size.height * fraction }; }
};

} // namespace ColorSliderTesting
