/*
 * Does arithmetic and ordering on rational times, with 128-bit intermediates so that products of a
 * value and a timescale cannot overflow. Addition, comparison and rescaling first classify their
 * operands with kindOf, settle invalid and infinite ones by rule, and compute only on numeric
 * ones. fromWide narrows the computed sums and rescaled values back to 64 bits. Subtraction is
 * addition of a negated operand, and minimum and maximum rest on the comparison.
 */
#include <CoreMedia/CMTime.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <numeric>

namespace {

using Wide = __int128;

// The order matters: CMTimeCompare casts the valid kinds to int and compares them as times.
enum class Kind { invalid, negativeInfinity, numeric, positiveInfinity };

Kind kindOf(CMTime t)
{
    if (!t.isValid())
        return Kind::invalid;
    if (t.flags & kCMTimeFlags_NegativeInfinity)
        return Kind::negativeInfinity;
    if (t.flags & kCMTimeFlags_PositiveInfinity)
        return Kind::positiveInfinity;
    return Kind::numeric;
}

// value * to / from, rounded half away from zero.
Wide rescale(Wide value, Wide to, Wide from)
{
    // With a positive `from`, 1 * 2 / 3 gives quotient 0 and remainder 2; twice 2 reaches 3, so
    // the result is 1. For -1 * 1 / 2 the quotient is 0 and the remainder -1, which is exactly
    // half, so the sign of n moves it to -1.
    Wide n = value * to;
    Wide q = n / from;
    Wide r = n % from;
    if (2 * (r < 0 ? -r : r) >= from)
        q += n < 0 ? -1 : 1;
    return q;
}

// Narrows a 128-bit value to a time; one outside the 64-bit range becomes the infinity of its sign
// instead of wrapping.
CMTime fromWide(Wide value, CMTimeScale timescale, bool rounded)
{
    if (value > std::numeric_limits<CMTimeValue>::max())
        return kCMTimePositiveInfinity;
    if (value < std::numeric_limits<CMTimeValue>::min())
        return kCMTimeNegativeInfinity;
    CMTime t = CMTimeMake(static_cast<CMTimeValue>(value), timescale);
    if (rounded)
        t.flags |= kCMTimeFlags_HasBeenRounded;
    return t;
}

// a + sign * b for two numeric times.
CMTime combine(CMTime a, CMTime b, int sign)
{
    // 1/30 + 1/24 has the common multiple 120, so the values become 4 and 5 and the sum is 9/120,
    // with no rounding.
    const std::int64_t lcm = std::lcm<std::int64_t>(a.timescale, b.timescale);
    if (lcm <= std::numeric_limits<CMTimeScale>::max()) {
        const Wide sum = Wide(a.value) * (lcm / a.timescale) + sign * Wide(b.value) * (lcm / b.timescale);
        return fromWide(sum, static_cast<CMTimeScale>(lcm), false);
    }
    // Timescales 2147483647 and 2 have a common multiple beyond 32 bits, so both operands are
    // rounded separately to 2147483647 ticks per second; a value of 1 on timescale 2 becomes
    // 1073741824.
    const CMTimeScale scale = std::max(a.timescale, b.timescale);
    const Wide sum = rescale(a.value, scale, a.timescale) + sign * rescale(b.value, scale, b.timescale);
    return fromWide(sum, scale, true);
}

} // namespace

CMTime CMTimeMake(CMTimeValue value, CMTimeScale timescale)
{
    if (timescale <= 0)
        return kCMTimeInvalid;
    return CMTime { value, timescale, kCMTimeFlags_Valid, 0 };
}

CMTime CMTimeMakeWithSeconds(double seconds, CMTimeScale preferredTimescale)
{
    if (std::isnan(seconds) || preferredTimescale <= 0)
        return kCMTimeInvalid;
    // Infinite seconds stay infinite here and are caught by the limits below. Those limits lie
    // just under 2^63, about 9.22e18, so the cast to 64 bits is always in range.
    const double ticks = std::round(seconds * preferredTimescale);
    if (ticks >= 9.2e18)
        return kCMTimePositiveInfinity;
    if (ticks <= -9.2e18)
        return kCMTimeNegativeInfinity;
    CMTime t = CMTimeMake(static_cast<CMTimeValue>(ticks), preferredTimescale);
    // 0.25 s at 10 ticks per second is 2.5, rounds to 3 and gets the flag.
    if (ticks != seconds * preferredTimescale)
        t.flags |= kCMTimeFlags_HasBeenRounded;
    return t;
}

double CMTimeGetSeconds(CMTime time)
{
    // Infinities store value 0 on timescale 1 and would divide to 0 seconds, and the all-zero
    // invalid time has timescale 0, so both must leave before the division.
    switch (kindOf(time)) {
    case Kind::invalid:
        return std::numeric_limits<double>::quiet_NaN();
    case Kind::negativeInfinity:
        return -std::numeric_limits<double>::infinity();
    case Kind::positiveInfinity:
        return std::numeric_limits<double>::infinity();
    case Kind::numeric:
        break;
    }
    return static_cast<double>(time.value) / time.timescale;
}

int CMTimeCompare(CMTime a, CMTime b)
{
    const Kind ka = kindOf(a), kb = kindOf(b);
    // Invalid sorts last; among the valid kinds the enum order is the time order.
    auto rank = [](Kind k) { return k == Kind::invalid ? 4 : static_cast<int>(k); };
    if (ka != kb)
        return rank(ka) < rank(kb) ? -1 : 1;
    if (ka != Kind::numeric)
        return 0;
    // A 64-bit value times a 32-bit timescale fits in 128 bits. For 1/30 and 2/60 both products
    // are 60. Timescales are positive here, so multiplying keeps the order.
    const Wide left = Wide(a.value) * b.timescale;
    const Wide right = Wide(b.value) * a.timescale;
    return left < right ? -1 : left > right ? 1 : 0;
}

CMTime CMTimeAdd(CMTime a, CMTime b)
{
    const Kind ka = kindOf(a), kb = kindOf(b);
    if (ka == Kind::invalid || kb == Kind::invalid)
        return kCMTimeInvalid;
    // At least one operand is infinite from here on. Opposite infinities have no sum; otherwise
    // the infinite operand is the answer, and two equal infinities give that same one.
    if (ka != Kind::numeric || kb != Kind::numeric) {
        if ((ka == Kind::positiveInfinity && kb == Kind::negativeInfinity)
            || (ka == Kind::negativeInfinity && kb == Kind::positiveInfinity))
            return kCMTimeInvalid;
        return ka != Kind::numeric ? a : b;
    }
    return combine(a, b, 1);
}

CMTime CMTimeSubtract(CMTime a, CMTime b)
{
    // An invalid b stays as it is, and CMTimeAdd then answers invalid. Flipping an infinity lets
    // CMTimeAdd also reject the difference of two equal infinities.
    const Kind kb = kindOf(b);
    CMTime negated = b;
    if (kb == Kind::positiveInfinity)
        negated = kCMTimeNegativeInfinity;
    else if (kb == Kind::negativeInfinity)
        negated = kCMTimePositiveInfinity;
    else if (kb == Kind::numeric) {
        // The smallest 64-bit value has no positive counterpart, so negating it would overflow.
        if (b.value == std::numeric_limits<CMTimeValue>::min())
            negated = kCMTimePositiveInfinity;
        else
            negated.value = -b.value;
    }
    return CMTimeAdd(a, negated);
}

CMTime CMTimeConvertScale(CMTime time, CMTimeScale newTimescale)
{
    if (newTimescale <= 0)
        return kCMTimeInvalid;
    if (kindOf(time) != Kind::numeric)
        return time;
    // 1/3 on timescale 10 is 10/3, giving 3 with a remainder, so the result is 3/10 marked as
    // rounded.
    const Wide value = rescale(time.value, newTimescale, time.timescale);
    const bool exact = Wide(time.value) * newTimescale % time.timescale == 0;
    return fromWide(value, newTimescale, !exact);
}

// An invalid operand loses to a valid one because it sorts last.
CMTime CMTimeMinimum(CMTime a, CMTime b)
{
    return CMTimeCompare(a, b) <= 0 ? a : b;
}

CMTime CMTimeMaximum(CMTime a, CMTime b)
{
    // Invalid sorts last, so without these two checks it would win every maximum.
    if (!a.isValid())
        return b;
    if (!b.isValid())
        return a;
    return CMTimeCompare(a, b) >= 0 ? a : b;
}
