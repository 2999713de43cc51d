// CMTime and CMTimeRange: exact rational comparison and arithmetic, the invalid and infinite
// times at the edges, and half-open ranges.
#include <CoreMedia/CMTimeRange.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Pins down how times built from a value and a timescale compare, convert to and from seconds,
// add, and form ranges. Results that cannot be represented turn into special times: invalid for
// meaningless input, infinity for a number that is too large, and a rounded flag where precision
// was lost. Comparison is specified first because the range tests depend on ordering times with
// different timescales. Each test builds its own values.
TEST(TimeArithmeticTests, CompareIsExactAcrossTimescales)
{
    struct Case {
        const char* what;
        CMTime a, b;
        // Sign of comparing a with b. The last table row relies on a zero timescale making a time
        // invalid, whatever its value, and on invalid times being equal to each other, which gives
        // even these a fixed place in the order.
        int expected;
    } cases[] = {
        { "1/30 equals 2/60", CMTimeMake(1, 30), CMTimeMake(2, 60), 0 },
        { "1/30 before 1/29", CMTimeMake(1, 30), CMTimeMake(1, 29), -1 },
        { "negative before zero", CMTimeMake(-1, 600), kCMTimeZero, -1 },
        { "a huge value does not overflow", CMTimeMake(std::numeric_limits<CMTimeValue>::max(), 1), CMTimeMake(1, 1), 1 },
        { "+infinity after every number", kCMTimePositiveInfinity, CMTimeMake(std::numeric_limits<CMTimeValue>::max(), 1), 1 },
        { "-infinity before every number", kCMTimeNegativeInfinity, CMTimeMake(std::numeric_limits<CMTimeValue>::min(), 1), -1 },
        { "invalid after +infinity", kCMTimeInvalid, kCMTimePositiveInfinity, 1 },
        { "invalid equals invalid", kCMTimeInvalid, CMTimeMake(5, 0), 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CMTimeCompare(c.a, c.b), c.expected);
        EXPECT_EQ(CMTimeCompare(c.b, c.a), -c.expected); // both ways round
    }
}

TEST(TimeArithmeticTests, MakeWithSecondsRoundsToTheTimescale)
{
    EXPECT_EQ(CMTimeMakeWithSeconds(60, 30).value, 1800);
    EXPECT_EQ(CMTimeMakeWithSeconds(60, 30).timescale, 30);
    // 1/60 has no exact double, so the product with 600 may miss 10 slightly. Rounding to the
    // nearest tick absorbs that.
    EXPECT_EQ(CMTimeMakeWithSeconds(1.0 / 60, 600).value, 10);
    // 0.0251 · 100 = 2.51 ticks, which truncation would turn into 2.
    EXPECT_EQ(CMTimeMakeWithSeconds(0.0251, 100).value, 3); // nearest tick
    EXPECT_TRUE(CMTimeMakeWithSeconds(0.0251, 100).flags & kCMTimeFlags_HasBeenRounded);
    EXPECT_FALSE(CMTimeMakeWithSeconds(std::nan(""), 600).isValid());
    EXPECT_FALSE(CMTimeMakeWithSeconds(1, 0).isValid());
    // The tick count would far exceed 64 bits, so the result saturates at infinity.
    EXPECT_TRUE(CMTimeMakeWithSeconds(1e300, 600).isPositiveInfinity());
    EXPECT_DOUBLE_EQ(CMTimeGetSeconds(CMTimeMake(1, 60)), 1.0 / 60);
    // NaN is unequal even to itself, so this needs isnan and not EXPECT_EQ.
    EXPECT_TRUE(std::isnan(CMTimeGetSeconds(kCMTimeInvalid)));
    EXPECT_EQ(CMTimeGetSeconds(kCMTimeNegativeInfinity), -std::numeric_limits<double>::infinity());
}

TEST(TimeArithmeticTests, AddAndSubtract)
{
    // 2/60 + 3/60 = 5/60.
    const CMTime sum = CMTimeMake(1, 30) + CMTimeMake(1, 20);
    EXPECT_EQ(sum.timescale, 60); // the least common multiple keeps it exact
    EXPECT_EQ(sum.value, 5);
    EXPECT_EQ(CMTimeMake(1, 2) - CMTimeMake(3, 4), CMTimeMake(-1, 4));
    EXPECT_EQ(kCMTimePositiveInfinity + CMTimeMake(1, 1), kCMTimePositiveInfinity);
    // Infinity minus itself has no defined value, and an invalid operand makes the whole sum
    // invalid.
    EXPECT_FALSE((kCMTimePositiveInfinity - kCMTimePositiveInfinity).isValid());
    EXPECT_FALSE((kCMTimeInvalid + kCMTimeZero).isValid());
    // Timescales whose multiple does not fit in 32 bits fall back to the larger one, rounded.
    const CMTime odd = CMTimeMake(1, 2147483629) + CMTimeMake(1, 2147483587);
    EXPECT_EQ(odd.timescale, 2147483629);
    // 1/2147483587 is slightly longer than one tick of the larger timescale, so the sum cannot be
    // exact.
    EXPECT_TRUE(odd.flags & kCMTimeFlags_HasBeenRounded);
    EXPECT_EQ(CMTimeConvertScale(CMTimeMake(1, 3), 600).value, 200);
}

TEST(TimeArithmeticTests, RangesAreHalfOpen)
{
    // The second argument is a duration, not an end: 1 + 2 = 3.
    const CMTimeRange range = CMTimeRangeMake(CMTimeMake(1, 1), CMTimeMake(2, 1)); // [1, 3)
    EXPECT_EQ(CMTimeRangeGetEnd(range), CMTimeMake(3, 1));
    EXPECT_TRUE(CMTimeRangeContainsTime(range, CMTimeMake(1, 1)));
    EXPECT_TRUE(CMTimeRangeContainsTime(range, CMTimeMake(2999, 1000)));
    EXPECT_FALSE(CMTimeRangeContainsTime(range, CMTimeMake(3, 1)));
    EXPECT_FALSE(CMTimeRangeContainsTime(CMTimeRangeMake(kCMTimeZero, kCMTimeZero), kCMTimeZero)) << "an empty range holds nothing";
    EXPECT_TRUE(CMTimeRangeContainsTimeRange(CMTimeRangeMake(kCMTimeZero, CMTimeMakeWithSeconds(60, 30)), range));
    EXPECT_FALSE(CMTimeRangeContainsTimeRange(range, CMTimeRangeMake(kCMTimeZero, CMTimeMake(2, 1))));
    // [1, 3) and [2, 7) share [2, 3), written as start 2, duration 1.
    EXPECT_EQ(CMTimeRangeGetIntersection(range, CMTimeRangeMake(CMTimeMake(2, 1), CMTimeMake(5, 1))),
        CMTimeRangeMake(CMTimeMake(2, 1), CMTimeMake(1, 1)));
    EXPECT_TRUE(CMTimeRangeGetIntersection(range, CMTimeRangeMake(CMTimeMake(5, 1), CMTimeMake(1, 1))).isEmpty());
    // The union is one span that also covers the gap from 3 to 4: [1, 3) and [4, 5) give [1, 5),
    // with duration 4.
    EXPECT_EQ(CMTimeRangeGetUnion(range, CMTimeRangeMake(CMTimeMake(4, 1), CMTimeMake(1, 1))), CMTimeRangeMake(CMTimeMake(1, 1), CMTimeMake(4, 1)));
    EXPECT_FALSE(CMTimeRangeMake(kCMTimeZero, CMTimeMake(-1, 1)).isValid());
}

} // namespace
