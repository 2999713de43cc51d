#pragma once
// One accelerometer sample: the acceleration along the device's axes in units of gravity (g),
// x to the right of the screen, y to its top, z out of it, as the device reports it: a phone
// held upright and still reads (0, −1, 0), lying face up (0, 0, −1). timestamp is the process
// clock's time of the sample, in seconds. Immutable.
#include <ObjC/NSObject.h>

struct CMAcceleration {
    double x = 0;
    double y = 0;
    double z = 0;
    friend bool operator==(const CMAcceleration&, const CMAcceleration&) = default;
};

class CMAccelerometerData : public NSObject {
public:
    OBJC_CLASS(CMAccelerometerData, NSObject)

    CMAccelerometerData() = default;
    CMAccelerometerData(CMAcceleration acceleration, double timestamp)
        : m_acceleration(acceleration)
        , m_timestamp(timestamp)
    {
    }

    CMAcceleration acceleration() const { return m_acceleration; }
    double timestamp() const { return m_timestamp; }

private:
    CMAcceleration m_acceleration;
    double m_timestamp = 0;
};
