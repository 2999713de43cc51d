#pragma once
// The extension's module-wide state inside one process: made at load, kept for the life of the
// process. Touched only by the load-time entry and, on the main thread, by the hooked methods.
#include <ObjC/runtime.h>
#include <ObjC/Ref.h>

class UIVisualEffectView;
class UIImageView;

struct LauncherState {
    bool enabled = false;
    // What the substrate handed back when it installed our replacements.
    IMP previousViewWillAppear = nullptr;
    IMP previousTraitCollectionDidChange = nullptr;
    // The newest launcher's views; re-pointed every time the Albums screen appears, so only the
    // newest launcher follows later appearance changes.
    Ref<UIVisualEffectView> launcherBlur;
    Ref<UIImageView> launcherIcon;

    static LauncherState& shared();
};
