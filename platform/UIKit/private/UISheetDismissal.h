#pragma once
// The finger's way to close a page sheet: a pan on the sheet's view. Dragging down moves the
// sheet with the finger (unless the drag began in a scroll view that is not at its top, which
// scrolls instead); lifting after more than a quarter of the sheet's height, or with a downward
// flick faster than 1000 points per second, dismisses it as UIKitSwipeDownTopSheet does
// (telling the presentation controller's delegate); otherwise the sheet springs back over
// 0.3 s. The pan recognises together with every other recogniser.
//
// Main thread only.
class UIView;

namespace UISheetDismissal {

// Adds the pan to a sheet's root view once.
void install(UIView& sheetView);

} // namespace UISheetDismissal
