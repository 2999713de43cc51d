#pragma once
// The window as a PNG file on the host machine (the simulator's outputs are not device files):
// the layer tree's presentation values at `scale` pixels per point.
#include <string>

class UIWindow;

// An empty string on success, else what went wrong (a missing folder, an unwritable file).
std::string writeWindowPNG(UIWindow& window, double scale, const std::string& hostPath);
// The same check every output command makes: the folder the file goes into must exist.
std::string checkOutputFolder(const std::string& command, const std::string& hostPath);
// Writes `text` to a host file; an empty string on success, else the reason.
std::string writeTextFile(const std::string& command, const std::string& hostPath, const std::string& text);
