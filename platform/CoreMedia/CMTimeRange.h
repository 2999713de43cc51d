#pragma once
// CMTimeRange: a start and a duration, half-open [start, start + duration). A range is valid
// when both times are valid and the duration is not negative; an empty range (duration 0)
// contains no time.
#include <CoreMedia/CMTime.h>

struct CMTimeRange {
    CMTime start = kCMTimeInvalid;
    CMTime duration = kCMTimeInvalid;

    bool isValid() const { return start.isValid() && duration.isValid() && CMTimeCompare(duration, kCMTimeZero) >= 0; }
    bool isEmpty() const { return isValid() && CMTimeCompare(duration, kCMTimeZero) == 0; }
};

inline constexpr CMTimeRange kCMTimeRangeInvalid {};
inline constexpr CMTimeRange kCMTimeRangeZero { kCMTimeZero, kCMTimeZero };

CMTimeRange CMTimeRangeMake(CMTime start, CMTime duration);
CMTimeRange CMTimeRangeFromTimeToTime(CMTime start, CMTime end);
// start + duration; invalid for an invalid range.
CMTime CMTimeRangeGetEnd(CMTimeRange range);
bool CMTimeRangeContainsTime(CMTimeRange range, CMTime time);
// True when every time of `inner` lies in `outer`; an empty `inner` is contained when its start
// lies in [outer.start, outer end].
bool CMTimeRangeContainsTimeRange(CMTimeRange outer, CMTimeRange inner);
// The overlap of two ranges; an empty range at the later start when they do not overlap.
CMTimeRange CMTimeRangeGetIntersection(CMTimeRange a, CMTimeRange b);
// The smallest range holding both.
CMTimeRange CMTimeRangeGetUnion(CMTimeRange a, CMTimeRange b);
bool CMTimeRangeEqual(CMTimeRange a, CMTimeRange b);

inline bool operator==(CMTimeRange a, CMTimeRange b) { return CMTimeRangeEqual(a, b); }
inline bool operator!=(CMTimeRange a, CMTimeRange b) { return !CMTimeRangeEqual(a, b); }
