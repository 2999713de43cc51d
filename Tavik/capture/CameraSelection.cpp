/*
 * Converts a camera choice to its text and back, and swaps it; what rawValue returns always parses
 * back to the same camera.
 */
#include "CameraSelection.h"

std::string_view rawValue(CameraSelection camera)
{
    return camera == CameraSelection::front ? "front" : "rear";
}

std::optional<CameraSelection> cameraSelectionFromRawValue(std::string_view text)
{
    if (text == "rear")
        return CameraSelection::rear;
    if (text == "front")
        return CameraSelection::front;
    return std::nullopt;
}

CameraSelection flipped(CameraSelection camera)
{
    return camera == CameraSelection::front ? CameraSelection::rear : CameraSelection::front;
}
