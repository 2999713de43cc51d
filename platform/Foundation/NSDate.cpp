/*
 * Reads the system clock and shifts it to the reference date; a clock reading of 978307260 seconds
 * since 1970 is stored as 60.
 */
#include <Foundation/NSDate.h>

#include <chrono>

NSDate NSDate::date()
{
    using namespace std::chrono;
    double since1970 = duration<double>(system_clock::now().time_since_epoch()).count();
    return dateWithTimeIntervalSince1970(since1970);
}

NSDate NSDate::dateWithTimeIntervalSinceNow(double seconds)
{
    return date().dateByAddingTimeInterval(seconds);
}

double NSDate::timeIntervalSinceNow() const
{
    return timeIntervalSinceDate(date());
}
