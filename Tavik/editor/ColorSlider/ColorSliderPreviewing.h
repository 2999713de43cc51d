#pragma once
// ColorSliderPreviewing: what the colour slider asks of its preview marker. A preview is a
// UIView that also conforms to this protocol; the slider owns it as a subview above the bar.
//
// Main thread only.
#include <UIKit/UIColor.h>

// The marker's states: at rest on the bar, held on the bar while the finger is off it, and out
// beside the bar under a finger that is on it.
enum class PreviewState { inactive, activeFixed, active };

class ColorSliderPreviewing {
public:
    virtual ~ColorSliderPreviewing() = default;

    // Show this colour.
    virtual void colorChangedTo(const UIColor& color) = 0;
    // Change the marker's state.
    virtual void transitionTo(PreviewState state) = 0;
};
