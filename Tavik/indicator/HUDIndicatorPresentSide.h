#pragma once
// Where an indicator enters and leaves: sliding in from the top or bottom edge, or fading and
// growing in at the centre of the window.
enum class HUDIndicatorPresentSide {
    top,
    center,
    bottom,
};
