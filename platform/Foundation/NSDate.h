#pragma once
// A moment on the wall clock, as seconds since the reference date 2001-01-01 00:00:00 UTC
// (978307200 s after 1970-01-01). A small value type.
//
// NSDate::date() reads the machine's real wall clock. It is deliberately apart from the
// process Clock (Dispatch/Clock.h), which timers and animations use: moving the manual clock
// in a test does not change what date() says, and dates never drive scheduling.
#include <compare>

struct NSDate {
    double timeIntervalSinceReferenceDate = 0;

    static constexpr double timeIntervalBetween1970AndReferenceDate = 978307200.0;

    static NSDate date();
    static NSDate dateWithTimeIntervalSinceNow(double seconds);
    static constexpr NSDate dateWithTimeIntervalSinceReferenceDate(double seconds) { return NSDate { seconds }; }
    static constexpr NSDate dateWithTimeIntervalSince1970(double seconds)
    {
        return NSDate { seconds - timeIntervalBetween1970AndReferenceDate };
    }

    constexpr double timeIntervalSince1970() const { return timeIntervalSinceReferenceDate + timeIntervalBetween1970AndReferenceDate; }
    constexpr double timeIntervalSinceDate(NSDate other) const { return timeIntervalSinceReferenceDate - other.timeIntervalSinceReferenceDate; }
    double timeIntervalSinceNow() const;
    constexpr NSDate dateByAddingTimeInterval(double seconds) const { return NSDate { timeIntervalSinceReferenceDate + seconds }; }

    friend constexpr auto operator<=>(const NSDate&, const NSDate&) = default;
};
