#pragma once
// How the live picture fills the preview view, one to one with the preview layer's gravity.
#include <AVFoundation/AVAnimation.h>

enum class ShutterVideoGravity { resize, resizeAspect, resizeAspectFill };

inline AVLayerVideoGravity layerVideoGravity(ShutterVideoGravity gravity)
{
    switch (gravity) {
    case ShutterVideoGravity::resize:
        return AVLayerVideoGravityResize;
    case ShutterVideoGravity::resizeAspectFill:
        return AVLayerVideoGravityResizeAspectFill;
    case ShutterVideoGravity::resizeAspect:
        break;
    }
    return AVLayerVideoGravityResizeAspect;
}
