#pragma once
// CMTime: a rational time, value / timescale seconds, as the device counts media time. Value
// type with free operators.
//
//  - A valid time has a positive timescale. kCMTimeInvalid (all zero) is what an operation
//    answers when it cannot give a time; it compares equal only to itself and after every
//    valid time, and CMTimeGetSeconds of it is NaN.
//  - kCMTimePositiveInfinity / kCMTimeNegativeInfinity are valid, non-numeric times beyond
//    every numeric one.
//  - Comparison is exact (cross-multiplied in 128 bits), so 1/30 and 2/60 are equal.
//  - CMTimeAdd and CMTimeSubtract keep the result exact on the least common multiple of the two
//    timescales while it fits in 32 bits; otherwise they fall back to the larger timescale,
//    rounding to the nearest value. Infinities absorb finite times; +inf − +inf is invalid.
#include <cstdint>

using CMTimeValue = std::int64_t;
using CMTimeScale = std::int32_t;

enum CMTimeFlags : std::uint32_t {
    kCMTimeFlags_Valid = 1u << 0,
    kCMTimeFlags_HasBeenRounded = 1u << 1,
    kCMTimeFlags_PositiveInfinity = 1u << 2,
    kCMTimeFlags_NegativeInfinity = 1u << 3,
    kCMTimeFlags_Indefinite = 1u << 4,
};

struct CMTime {
    CMTimeValue value = 0;
    CMTimeScale timescale = 0;
    std::uint32_t flags = 0;
    std::int64_t epoch = 0;

    bool isValid() const { return (flags & kCMTimeFlags_Valid) != 0 && timescale > 0; }
    bool isPositiveInfinity() const { return isValid() && (flags & kCMTimeFlags_PositiveInfinity); }
    bool isNegativeInfinity() const { return isValid() && (flags & kCMTimeFlags_NegativeInfinity); }
    bool isNumeric() const
    {
        return isValid() && !(flags & (kCMTimeFlags_PositiveInfinity | kCMTimeFlags_NegativeInfinity | kCMTimeFlags_Indefinite));
    }
};

inline constexpr CMTime kCMTimeInvalid {};
inline constexpr CMTime kCMTimeZero { 0, 1, kCMTimeFlags_Valid, 0 };
inline constexpr CMTime kCMTimePositiveInfinity { 0, 1, kCMTimeFlags_Valid | kCMTimeFlags_PositiveInfinity, 0 };
inline constexpr CMTime kCMTimeNegativeInfinity { 0, 1, kCMTimeFlags_Valid | kCMTimeFlags_NegativeInfinity, 0 };

// Invalid for a timescale <= 0.
CMTime CMTimeMake(CMTimeValue value, CMTimeScale timescale);
// `seconds` rounded to the nearest tick of `preferredTimescale`; invalid for NaN or a timescale
// <= 0, an infinity for ± infinite seconds or a value beyond 64 bits.
CMTime CMTimeMakeWithSeconds(double seconds, CMTimeScale preferredTimescale);
// NaN for an invalid time; ± infinity for the infinities.
double CMTimeGetSeconds(CMTime time);
// −1, 0, 1. Invalid times sort after every valid one and equal each other.
int CMTimeCompare(CMTime a, CMTime b);
CMTime CMTimeAdd(CMTime a, CMTime b);
CMTime CMTimeSubtract(CMTime a, CMTime b);
// The same time on another timescale, rounded to the nearest value.
CMTime CMTimeConvertScale(CMTime time, CMTimeScale newTimescale);
CMTime CMTimeMinimum(CMTime a, CMTime b);
CMTime CMTimeMaximum(CMTime a, CMTime b);

inline bool CMTIME_IS_VALID(CMTime t) { return t.isValid(); }
inline bool CMTIME_IS_INVALID(CMTime t) { return !t.isValid(); }
inline bool CMTIME_IS_NUMERIC(CMTime t) { return t.isNumeric(); }

inline bool operator==(CMTime a, CMTime b) { return CMTimeCompare(a, b) == 0; }
inline bool operator!=(CMTime a, CMTime b) { return CMTimeCompare(a, b) != 0; }
inline bool operator<(CMTime a, CMTime b) { return CMTimeCompare(a, b) < 0; }
inline bool operator<=(CMTime a, CMTime b) { return CMTimeCompare(a, b) <= 0; }
inline bool operator>(CMTime a, CMTime b) { return CMTimeCompare(a, b) > 0; }
inline bool operator>=(CMTime a, CMTime b) { return CMTimeCompare(a, b) >= 0; }
inline CMTime operator+(CMTime a, CMTime b) { return CMTimeAdd(a, b); }
inline CMTime operator-(CMTime a, CMTime b) { return CMTimeSubtract(a, b); }
