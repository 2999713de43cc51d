#pragma once
// Internal: the process's capture devices, one set per device profile name, made on first use
// from the profile as it is then. reset() forgets them all (a new process, as far as the
// hardware is concerned): tests call it between cases, the simulator at every launch.
#include <AVFoundation/AVCaptureDevice.h>

#include <vector>

namespace CaptureDevices {

// Back camera, front camera, microphone (those the profile has), in that order.
std::vector<Ref<AVCaptureDevice>> current();
void reset();

} // namespace CaptureDevices
