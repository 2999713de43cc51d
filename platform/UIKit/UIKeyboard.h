#pragma once
// The on-screen keyboard's notifications. The keyboard comes up when a responder that takes
// typed text (UIKeyInput) becomes first responder in a window, and goes down when the first
// responder no longer takes text; moving first-responder status from one text view to another
// keeps it up and posts nothing.
//
// Each change posts, on the default centre with no object, "will" before the keyboard starts
// to move and "did" once it has arrived (0.25 s later on the process clock). userInfo holds the
// keyboard's frames in screen points as NSStringFromCGRect strings ("{{0, 508}, {390, 336}}")
// and the animation's duration and curve (7, the keyboard's own).
//
// Main thread only.
#include <CoreGraphics/CGGeometry.h>

inline constexpr const char* UIKeyboardWillShowNotification = "UIKeyboardWillShowNotification";
inline constexpr const char* UIKeyboardDidShowNotification = "UIKeyboardDidShowNotification";
inline constexpr const char* UIKeyboardWillHideNotification = "UIKeyboardWillHideNotification";
inline constexpr const char* UIKeyboardDidHideNotification = "UIKeyboardDidHideNotification";
inline constexpr const char* UIKeyboardFrameBeginUserInfoKey = "UIKeyboardFrameBeginUserInfoKey";
inline constexpr const char* UIKeyboardFrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";
inline constexpr const char* UIKeyboardAnimationDurationUserInfoKey = "UIKeyboardAnimationDurationUserInfoKey";
inline constexpr const char* UIKeyboardAnimationCurveUserInfoKey = "UIKeyboardAnimationCurveUserInfoKey";

namespace UIKeyboard {

inline constexpr double animationDuration = 0.25;

// The keyboard's height on the current device profile: the letters with the suggestion bar
// (302 points) above the bottom safe area, or 260 on a device without one.
double height();
// Whether the keyboard is up (or on its way up) now, and its frame in screen points when up.
bool isVisible();
CGRect frame();

} // namespace UIKeyboard
