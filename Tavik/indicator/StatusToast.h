#pragma once
// The status toast of the camera screen and the editor: a top indicator with a system symbol
// icon (24 × 24, tinted), white title and message, a top margin of 12, one second on screen
// after its entrance, no haptic and no completion. In the key window.
//
// The callers pass symbol names the symbol table knows; an unknown one prints a line and the
// toast shows without an icon image.
//
// Main thread only.
#include <UIKit/UIColor.h>

#include <string>

void showIndicator(const std::string& title, const std::string& message, const std::string& icon, const UIColor& tint);
