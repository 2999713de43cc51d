#pragma once
// The window's help: a dimmed layer over the whole key window with a box listing the keys
// (WindowKeys.h). It is a view of the window itself, drawn like the rest of the screen; it takes
// no touches (WindowInput closes it on the next click). Main thread only.
#include <ObjC/Ref.h>

class UIView;
class UIWindow;

namespace HelpOverlay {

// Adds the overlay on top of `window`; the view, to remove it again.
Ref<UIView> show(UIWindow& window);

} // namespace HelpOverlay
