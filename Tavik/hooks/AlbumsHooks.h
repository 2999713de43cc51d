#pragma once
// The three changes the extension makes to the Photos Albums screen
// (PUAlbumsGadgetViewController):
//  - viewWillAppear: (replaced) calls the previous implementation, then builds a launcher: a
//    60-point round container 25 points inside the trailing edge and 25 points above the tab
//    bar, a blur behind a blue "camera.fill" icon, and a tap recogniser sending presentCameraVC.
//    A new launcher is built at every appearance, on top of the earlier ones.
//  - traitCollectionDidChange: (replaced) calls the previous implementation, then restyles the
//    newest launcher's blur for the current appearance.
//  - presentCameraVC (added, "v@:") presents a new camera screen full screen with a cross
//    dissolve from the key window's root view controller.
// Main thread, where UIKit calls them.
class UITraitCollection;
class UIViewController;

// Installs the hooks on the Albums controller class. A process without that class gets no
// hook and one line on standard output.
void installAlbumsHooks();

// The blur style for the current appearance: 16 (ultra-thin material, dark) for dark, else 11
// (ultra-thin material, light).
long launcherBlurStyle();
