#pragma once
// The device's accelerometer, process-wide: what every motion manager samples.
//
// By default it is scripted: the value last set (the scenario's `accelerometer X Y Z`, or a
// test) is held until the next one, starting at (0, −1, 0), the phone upright and still.
// With TAVIK_ACCELEROMETER=iio in the environment and an IIO accelerometer on the machine
// (in_accel_{x,y,z}_raw under the IIO bus), samples are read from it instead, turned into the
// device's units (g, gravity pulling towards −y when upright); when the sensor cannot be read the
// scripted value answers. Any thread.
#include <CoreMotion/CMAccelerometerData.h>

#include <optional>
#include <string>

namespace ScriptedAccelerometer {

void set(CMAcceleration value);
// Back to (0, −1, 0), and the sensor choice read again from the environment.
void reset();
// The current sample (the sensor's, when one is in use).
CMAcceleration sample();

// The IIO device folder in use, when there is one.
std::optional<std::string> sensorPath();

} // namespace ScriptedAccelerometer
