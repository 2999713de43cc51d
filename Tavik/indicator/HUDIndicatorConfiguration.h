#pragma once
// Process-wide settings of the one-call presentation (HUDIndicator.h): the time an indicator
// stays on screen after its entrance, 1.5 s unless changed. Main thread only.
class HUDIndicatorConfiguration {
public:
    HUDIndicatorConfiguration() = delete;

    static double duration();
    static void setDuration(double seconds);
};
