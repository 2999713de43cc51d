#pragma once
// Which built-in camera the capture controller uses. Each case has a text value, "rear" and
// "front"; building a selection from text accepts exactly those two texts (case-sensitive)
// and gives nothing for anything else.
#include <optional>
#include <string_view>

enum class CameraSelection { rear, front };

std::string_view rawValue(CameraSelection camera);
std::optional<CameraSelection> cameraSelectionFromRawValue(std::string_view text);

// The other camera: rear <-> front.
CameraSelection flipped(CameraSelection camera);
