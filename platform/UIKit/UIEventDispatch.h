#pragma once
// The seam between the windows and the touch / gesture machinery.
//
// UIWindow::sendEvent: calls UIEventDispatchSendEvent. The definitions in
// UIEventDispatch.cpp are weak defaults: the event dispatcher (touch tracking and gesture
// recognisers) provides the real ones in its own file, and the linker takes those.
//
// The default dispatcher delivers each touch of the event to the view the window's hit test
// finds at its location, through that view's responder chain (touchesBegan:withEvent: and so
// on, through the runtime). It needs the touch's location, which only the touch class knows,
// so it is a stub here: it delivers nothing and returns false.
//
// Main thread only.
#include <ObjC/Ref.h>

class UIWindow;
class UIView;
class UIEvent;
class UIGestureRecognizer;

// Delivers `event` within `window`. True when anything received it.
bool UIEventDispatchSendEvent(UIWindow& window, const Ref<UIEvent>& event);

// Told when a view gains or loses a recogniser, so the recogniser can point back at its view
// (weakly). The default does nothing.
void UIEventDispatchDidAddGestureRecognizer(UIView& view, const Ref<UIGestureRecognizer>& recognizer);
void UIEventDispatchDidRemoveGestureRecognizer(UIView& view, const Ref<UIGestureRecognizer>& recognizer);
