#pragma once
// DeleteView: the editor's delete zone, shown at the bottom while an object is dragged. A dark
// blur behind a trash symbol and a one-line hint, in two looks:
//   idle  (as built, after every drag): blur alpha 1, clear background, "trash" in
//         systemRedColor, "Drag here to remove";
//   armed (the finger is over the zone): blur alpha 0, systemRedColor background, "trash.fill"
//         in white, "Release to remove".
// The editor gives it its size, position and rounded corners; the zone clips to its bounds so
// the blur follows the corners.
//
// Main thread only.
#include <Tavik/camera/TKBlurView.h>

#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>

// The blur background (blurView, pinned to the edges, clear background, clipping) is
// TKBlurView's.
class DeleteView : public TKBlurView {
public:
    OBJC_CLASS(DeleteView, TKBlurView)

    DeleteView() : DeleteView(CGRectZero) { }
    explicit DeleteView(CGRect frame); // init(frame:)

    Ref<UILabel> deleteLabel;
    Ref<UIImageView> deleteIcon;

    void showIdleLook();
    void showArmedLook();
};
