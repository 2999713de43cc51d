/*
 * Holds the on-screen time in one function-local static, initialised on first use and shared by
 * getter and setter.
 */
#include <Tavik/indicator/HUDIndicatorConfiguration.h>

namespace {

double& storedDuration()
{
    static double seconds = 1.5;
    return seconds;
}

} // namespace

double HUDIndicatorConfiguration::duration() { return storedDuration(); }
void HUDIndicatorConfiguration::setDuration(double seconds) { storedDuration() = seconds; }
