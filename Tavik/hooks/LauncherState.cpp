#include "LauncherState.h"

#include <UIKit/UIImageView.h>
#include <UIKit/UIVisualEffectView.h>

LauncherState& LauncherState::shared()
{
    // Never destroyed: the hooks may run until the process ends.
    static LauncherState* state = new LauncherState;
    return *state;
}
