/*
 * Builds half-open time ranges and tests and combines them using the CMTime operators. Queries
 * check isValid first, because the comparisons would otherwise give an invalid time a place in the
 * order.
 */
#include <CoreMedia/CMTimeRange.h>

CMTimeRange CMTimeRangeMake(CMTime start, CMTime duration)
{
    return CMTimeRange { start, duration };
}

// An end before the start gives a negative duration: 5 to 3 yields -2, which isValid rejects.
CMTimeRange CMTimeRangeFromTimeToTime(CMTime start, CMTime end)
{
    return CMTimeRange { start, CMTimeSubtract(end, start) };
}

CMTime CMTimeRangeGetEnd(CMTimeRange range)
{
    if (!range.isValid())
        return kCMTimeInvalid;
    return CMTimeAdd(range.start, range.duration);
}

bool CMTimeRangeContainsTime(CMTimeRange range, CMTime time)
{
    if (!range.isValid() || !time.isValid())
        return false;
    return time >= range.start && time < CMTimeRangeGetEnd(range);
}

bool CMTimeRangeContainsTimeRange(CMTimeRange outer, CMTimeRange inner)
{
    if (!outer.isValid() || !inner.isValid())
        return false;
    return inner.start >= outer.start && CMTimeRangeGetEnd(inner) <= CMTimeRangeGetEnd(outer);
}

CMTimeRange CMTimeRangeGetIntersection(CMTimeRange a, CMTimeRange b)
{
    if (!a.isValid() || !b.isValid())
        return kCMTimeRangeInvalid;
    const CMTime start = CMTimeMaximum(a.start, b.start);
    const CMTime end = CMTimeMinimum(CMTimeRangeGetEnd(a), CMTimeRangeGetEnd(b));
    // [0, 2) and [5, 7) give start 5 and end 2; subtracting would make an invalid range, so an
    // empty one at 5 is returned. [0, 10) and [5, 15) go on to start 5, duration 5.
    if (end <= start)
        return CMTimeRangeMake(start, kCMTimeZero);
    return CMTimeRangeFromTimeToTime(start, end);
}

// A gap between the ranges is included: [0, 2) and [5, 7) give [0, 7).
CMTimeRange CMTimeRangeGetUnion(CMTimeRange a, CMTimeRange b)
{
    if (!a.isValid() || !b.isValid())
        return kCMTimeRangeInvalid;
    return CMTimeRangeFromTimeToTime(CMTimeMinimum(a.start, b.start), CMTimeMaximum(CMTimeRangeGetEnd(a), CMTimeRangeGetEnd(b)));
}

// Compares by time, so 1/30 matches 2/60, and invalid fields match each other.
bool CMTimeRangeEqual(CMTimeRange a, CMTimeRange b)
{
    return a.start == b.start && a.duration == b.duration;
}
