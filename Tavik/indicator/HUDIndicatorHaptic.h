#pragma once
// The haptic feedback an indicator plays when it is presented. The first three are the
// notification feedback kinds of the same name; `none` plays nothing.
//
// Main thread only.
enum class HUDIndicatorHaptic {
    success,
    warning,
    error,
    none,
};

// Fires a fresh notification feedback generator at once (not prepared in advance) with the
// feedback type of the same name; `none` creates nothing and fires nothing.
void playFeedback(HUDIndicatorHaptic haptic);
