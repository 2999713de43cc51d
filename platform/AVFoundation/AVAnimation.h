/*
 * Names the three ways a video can fill its layer and maps each to the layer's own contents
 * gravity, so a video layer can be laid out like any other layer contents.
 */
#pragma once
// How a video picture fills a layer (AVCaptureVideoPreviewLayer, AVPlayerLayer): the device's
// AVLayerVideoGravity values.
#include <QuartzCore/CALayer.h>

enum class AVLayerVideoGravity { resize, resizeAspect, resizeAspectFill };
inline constexpr AVLayerVideoGravity AVLayerVideoGravityResize = AVLayerVideoGravity::resize;
inline constexpr AVLayerVideoGravity AVLayerVideoGravityResizeAspect = AVLayerVideoGravity::resizeAspect;
inline constexpr AVLayerVideoGravity AVLayerVideoGravityResizeAspectFill = AVLayerVideoGravity::resizeAspectFill;

inline CALayerContentsGravity contentsGravityForVideoGravity(AVLayerVideoGravity gravity)
{
    switch (gravity) {
    case AVLayerVideoGravity::resize:
        return CALayerContentsGravity::resize;
    case AVLayerVideoGravity::resizeAspectFill:
        return CALayerContentsGravity::resizeAspectFill;
    case AVLayerVideoGravity::resizeAspect:
        // Leaves the switch for the shared return below, so a value outside the enum also fits the
        // whole picture in the layer with its proportions kept.
        break;
    }
    return CALayerContentsGravity::resizeAspect;
}
