#pragma once
// UIRotationGestureRecognizer lives beside the pinch recogniser (two-finger gestures).
#include <UIKit/UIPinchGestureRecognizer.h>
