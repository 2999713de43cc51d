#pragma once
// The system's permission alerts, as the phone shows them above an app that asks for the
// camera, the microphone or the photo library while the user has not decided yet:
//
//   “Photos” Would Like to Access the Camera         [Don't Allow] [Allow]
//   “Photos” Would Like to Access the Microphone
//   “Photos” Would Like to Access Your Photos        (read and write)
//   “Photos” Would Like to Add to your Photos        (add only)
//
// with the app's display name (CFBundleDisplayName, else CFBundleName, else the executable's
// name) and, as the message, the app's usage description from its Info.plist when it has one
// (NSCameraUsageDescription, ...). The alert is presented over whatever the key window shows on
// top, so it is drawn in the window, in screenshots and in dumps, and answered by a tap or the
// scenario command `alert Allow`. One alert at a time: further services wait their turn.
//
// install() makes this the privacy store's prompt (Foundation/PrivacyStore.h). Main thread.
#include <string>

namespace PermissionPrompt {

inline constexpr const char* allowTitle = "Allow";
inline constexpr const char* denyTitle = "Don't Allow";

void install();
void uninstall();

// The alert's title for `service` ("camera", "microphone", "photos", "photosAddOnly").
std::string title(const std::string& service, const std::string& appName);

} // namespace PermissionPrompt
