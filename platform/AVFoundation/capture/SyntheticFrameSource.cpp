/*
 * Draws synthetic camera frames turned to match the device's posture. Each frameAt() call samples
 * gravity, maps it to a quarter turn for the front or back sensor, then renders under the lock, so
 * threads sharing a source take turns.
 */
#include <AVFoundation/capture/SyntheticFrameSource.h>

#include <CoreMotion/ScriptedAccelerometer.h>

#include <cmath>

SensorTurn sensorTurnFor(CMAcceleration gravity, bool front)
{
    // Gravity (0.8, -0.6) is landscape right: no turn in front, a half turn at the back. A tie,
    // even (0, 0), leaves the landscape branch.
    if (std::abs(gravity.y) < std::abs(gravity.x)) {
        const bool right = gravity.x > 0;
        if (front)
            return right ? SensorTurn::none : SensorTurn::halfTurn;
        return right ? SensorTurn::halfTurn : SensorTurn::none;
    }
    return gravity.y > 0 ? SensorTurn::clockwise : SensorTurn::counterClockwise;
}

std::unique_ptr<SyntheticFrameSource> SyntheticFrameSource::make(int width, int height, std::string caption, bool front)
{
    auto camera = SyntheticCamera::make(width, height, std::move(caption));
    if (!camera)
        return nullptr;
    return std::unique_ptr<SyntheticFrameSource>(new SyntheticFrameSource(width, height, front, std::move(camera)));
}

SyntheticFrameSource::SyntheticFrameSource(int width, int height, bool front, std::unique_ptr<SyntheticCamera> camera)
    : FrameSource(width, height)
    , m_front(front)
    , m_camera(std::move(camera))
{
}

CGImageRef SyntheticFrameSource::frameAt(double seconds)
{
    const SensorTurn turn = sensorTurnFor(ScriptedAccelerometer::sample(), m_front);
    std::lock_guard guard(m_lock);
    return m_camera->frameAt(seconds, turn);
}
