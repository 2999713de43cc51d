/*
 * Maps each quality to the platform's session preset, without state and without asking whether the
 * session supports it.
 */
#include "VideoQuality.h"

AVCaptureSessionPreset videoInputPresetFromVideoQuality(VideoQuality quality)
{
    switch (quality) {
    case VideoQuality::high:
        return AVCaptureSessionPresetHigh;
    case VideoQuality::medium:
        return AVCaptureSessionPresetMedium;
    case VideoQuality::low:
        return AVCaptureSessionPresetLow;
    case VideoQuality::resolution352x288:
        return AVCaptureSessionPreset352x288;
    case VideoQuality::resolution640x480:
        return AVCaptureSessionPreset640x480;
    case VideoQuality::resolution1280x720:
        return AVCaptureSessionPreset1280x720;
    case VideoQuality::resolution1920x1080:
        return AVCaptureSessionPreset1920x1080;
    case VideoQuality::resolution3840x2160:
        return AVCaptureSessionPreset3840x2160;
    case VideoQuality::iframe960x540:
        return AVCaptureSessionPresetiFrame960x540;
    case VideoQuality::iframe1280x720:
        return AVCaptureSessionPresetiFrame1280x720;
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer. With no
    // default case above, a compiler can warn when a new quality lacks its preset.
    return AVCaptureSessionPresetHigh;
}
