// The keyboard's life: up while the first responder takes text (UIKeyboardState.h).
#include <UIKit/UIKeyboard.h>

#include <Foundation/NSNotificationCenter.h>
#include <UIKit/UIDeviceProfile.h>
#include <UIKit/UIKeyInput.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UIWindow.h>
#include <UIKit/private/UIKeyboardState.h>
#include <UIKit/private/UIKeyboardView.h>

namespace {

// Keeps one keyboard view in step with the first responder. ResponderChange objects bracket
// responder changes, and when the outermost one ends, update() picks show() or hide(). Both work
// on one shared KeyboardState, post the will notification before starting the slide, and post the
// did notification from its completion.
constexpr long kKeyboardCurve = 7;

struct KeyboardState {
    int depth = 0;
    Ref<UIKeyboardView> view;   // present while up or going up
    Weak<UIWindow> window;
    long generation = 0;        // bumped by every show or hide; a stale completion does nothing
};

// Allocated once and never deleted, so it stays usable while other static objects are destroyed at
// exit.
KeyboardState& state()
{
    static KeyboardState* s = new KeyboardState;
    return *s;
}

// In a window 844 points high with a 34 point bottom inset, the height is 336 and y is 508.
CGRect shownFrame(const UIWindow& window)
{
    CGRect bounds = window.bounds();
    double h = UIKeyboard::height();
    return { { 0, bounds.size.height - h }, { bounds.size.width, h } };
}

CGRect hiddenFrame(const UIWindow& window)
{
    CGRect frame = shownFrame(window);
    frame.origin.y = window.bounds().size.height;
    return frame;
}

void post(const char* name, CGRect begin, CGRect end)
{
    NSNotificationCenter::defaultCenter()->postNotificationName(name, nullptr,
        { { UIKeyboardFrameBeginUserInfoKey, NSStringFromCGRect(begin) },
            { UIKeyboardFrameEndUserInfoKey, NSStringFromCGRect(end) },
            { UIKeyboardAnimationDurationUserInfoKey, UIKeyboard::animationDuration },
            { UIKeyboardAnimationCurveUserInfoKey, kKeyboardCurve } });
}

void hide()
{
    auto& s = state();
    auto view = s.view;
    auto window = s.window.lock();
    // Cleared before the notification and the slide, so isVisible() is already false while the
    // view moves out. The completion's copy of the reference keeps the view alive until then.
    s.view.reset();
    s.window.reset();
    long generation = ++s.generation;
    if (!view)
        return;
    CGRect begin = view->frame();
    // With the window gone there is nowhere to slide to: the frame stays put, but the
    // notifications still go out.
    CGRect end = window ? hiddenFrame(*window) : begin;
    post(UIKeyboardWillHideNotification, begin, end);
    UIView::animateWithDuration(UIKeyboard::animationDuration, 0, UIViewAnimationOptionCurveEaseInOut,
        [&] { view->setFrame(end); },
        [view, begin, end, generation](bool) {
            if (state().view != view)
                view->removeFromSuperview();
            // If hide() made the generation 2 and a show() during the slide made it 3, the
            // did-hide post is skipped, though the old view is still removed.
            if (state().generation == generation)
                post(UIKeyboardDidHideNotification, begin, end);
        });
}

void show(const Ref<UIWindow>& window, const UIKeyInput& input)
{
    auto& s = state();
    // Moving between inputs of one window keeps the view, with no notification or slide.
    if (s.view && s.window.lock() == window) {
        s.view->beginText(input.hasText());
        return;
    }
    if (s.view)
        hide();
    auto view = make<UIKeyboardView>();
    view->beginText(input.hasText());
    CGRect begin = hiddenFrame(*window);
    CGRect end = shownFrame(*window);
    view->layOutKeys(end.size.width);
    view->setFrame(begin);
    window->addSubview(view);
    s.view = view;
    s.window = window;
    long generation = ++s.generation;
    post(UIKeyboardWillShowNotification, begin, end);
    UIView::animateWithDuration(UIKeyboard::animationDuration, 0, UIViewAnimationOptionCurveEaseInOut,
        [&] { view->setFrame(end); },
        [begin, end, generation](bool) {
            if (state().generation == generation)
                post(UIKeyboardDidShowNotification, begin, end);
        });
}

void update()
{
    auto responder = UIResponder::currentFirstResponder();
    auto* view = dynamic_cast<UIView*>(responder.get());
    Ref<UIWindow> window = view ? view->window() : nullptr;
    // Casting a null responder gives null, so losing the first responder ends in hide().
    auto* input = dynamic_cast<UIKeyInput*>(responder.get());
    if (window && input)
        show(window, *input);
    else if (state().view)
        hide();
}

} // namespace

namespace UIKeyboardState {

ResponderChange::ResponderChange() { ++state().depth; }

ResponderChange::~ResponderChange()
{
    // Nested changes wait for the outermost, so passing focus inside one bracket doesn't hide and
    // reshow the keyboard.
    if (--state().depth == 0)
        update();
}

} // namespace UIKeyboardState

namespace UIKeyboard {

double height()
{
    double bottom = UIDeviceProfile::current().safeAreaInsets.bottom;
    return bottom > 0 ? 302 + bottom : 260;
}

bool isVisible() { return state().view != nullptr; }

// The resting frame, even mid-slide.
CGRect frame()
{
    auto window = state().window.lock();
    return state().view && window ? shownFrame(*window) : CGRectZero;
}

} // namespace UIKeyboard
