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
    // The launcher's views of the Albums screen that appeared last; re-pointed every time an
    // Albums screen appears (each screen has one launcher, made on its first appearance).
    Ref<UIVisualEffectView> launcherBlur;
    Ref<UIImageView> launcherIcon;

    static LauncherState& shared();
};
