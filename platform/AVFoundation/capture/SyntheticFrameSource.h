#pragma once
// Internal: FrameSource over the engine's synthetic camera, held as the device is held. Every
// frame reads the accelerometer's gravity, so the world stays upright in space while the phone
// turns: the sensor's picture is the upright view turned as the table of sensorTurnFor says,
// which the photo orientation tags, the recording's display matrix and the preview turn back.
#include <AVFoundation/capture/FrameSource.h>
#include <AVFoundation/media/SyntheticCamera.h>
#include <CoreMotion/CMAccelerometerData.h>

#include <memory>
#include <mutex>

// The posture's quarter turn, by the rule the orientation tracker uses (|y| < |x|: landscape,
// right for x > 0; otherwise upside down for y > 0, else portrait), and the turn a camera's
// sensor sees the world in it:
//
//   posture           back camera          front camera
//   portrait          counter-clockwise    counter-clockwise
//   landscape left    none                 half turn
//   upside down       clockwise            clockwise
//   landscape right   half turn            none
SensorTurn sensorTurnFor(CMAcceleration gravity, bool front);

class SyntheticFrameSource final : public FrameSource {
public:
    static std::unique_ptr<SyntheticFrameSource> make(int width, int height, std::string caption, bool front);
    // Any thread: the preview's tick and a recording's encoder may ask at the same time.
    CGImageRef frameAt(double seconds) override;

private:
    SyntheticFrameSource(int width, int height, bool front, std::unique_ptr<SyntheticCamera> camera);

    bool m_front;
    std::mutex m_lock;
    std::unique_ptr<SyntheticCamera> m_camera;
};
