#pragma once
// Choosing on-screen alert buttons and menu actions by their titles, as a user's tap would: the
// simulator's `alert TITLE` and `menu TITLE` commands.
//
//  - UIKitChooseAlertAction: the alert controller on top of the key window's presentations;
//    its first enabled action with exactly that title is chosen (the alert is dismissed, then
//    the handler runs). False when no alert is on top, it is already going away, or no
//    enabled action has the title.
//  - UIKitChooseMenuAction: the context menu on screen; its first enabled visible action with
//    exactly that title is chosen (the menu closes, then the handler runs). False when no menu
//    is open, it is closing, or nothing in it has the title.
//
// Main thread only.
#include <string>

bool UIKitChooseAlertAction(const std::string& title);
bool UIKitChooseMenuAction(const std::string& title);
