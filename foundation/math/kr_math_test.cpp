/*
 * Checks the numeric helpers with hand-computed values and with inputs at the limits of int and
 * double. The random scaling is tested with given generator values, so its results are exact; only
 * one test draws from the generator itself. Length results are compared for equality where the
 * arithmetic comes out exact and with a tolerance where it doesn't.
 */
#include "foundation/math/kr_math.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "platform/random.h"

namespace {

constexpr int kIntMin = std::numeric_limits<int>::min();
constexpr int kIntMax = std::numeric_limits<int>::max();

TEST(RandomIntTest, EqualBoundsGiveThatBound) { EXPECT_EQ(RandomInt(5, 5), 5); }

TEST(RandomIntTest, ReversedBoundsScaleTheValueOverTheSpan) {
    // k = trunc(r / 32767 x 10); the last tenth of the values and the
    // largest value itself (k = 10) give the upper bound.
    EXPECT_EQ(Kr::RandomIntFromValue(0, 10, 1), 1);
    EXPECT_EQ(Kr::RandomIntFromValue(16383, 10, 1), 5);
    // 29490 scales to 8.9999 and 29491 to 9.0002, so the step from 9 to 10 lies exactly between
    // them.
    EXPECT_EQ(Kr::RandomIntFromValue(29490, 10, 1), 9);
    EXPECT_EQ(Kr::RandomIntFromValue(29491, 10, 1), 10);
    EXPECT_EQ(Kr::RandomIntFromValue(32767, 10, 1), 10);
}

TEST(RandomIntTest, StaysInRangeOnTheProgramGenerator) {
    // A fixed seed makes the run repeatable.
    platform::SeedRandom(1234);
    for (int i = 0; i < 2000; ++i) {
        const int v = RandomInt(10, 1);
        ASSERT_GE(v, 1);
        ASSERT_LE(v, 10);
    }
}

TEST(RandomIntTest, WidestSpanDoesNotOverflow) {
    EXPECT_EQ(Kr::RandomIntFromValue(0, kIntMin, kIntMax), kIntMin);
    // The span is 2^32 values and the largest r lands one past it, so this covers both the 64-bit
    // sum and the fold onto the upper bound.
    EXPECT_EQ(Kr::RandomIntFromValue(32767, kIntMax, kIntMin), kIntMax);
    // Slightly above the middle of the range; only strict bounds are checked, not the exact value.
    const int mid = Kr::RandomIntFromValue(16384, kIntMin, kIntMax);
    EXPECT_GT(mid, kIntMin);
    EXPECT_LT(mid, kIntMax);
}

TEST(RoundHalfAwayTest, Cases) {
    struct Case {
        double in;
        int out;
    } cases[] = {{0.5, 1}, {-0.5, -1}, {-0.4, 0}, {2.5, 3}, {-2.5, -3}, {2.49, 2}, {-2.51, -3}, {7.0, 7}, {0.0, 0},
                   {0.49999999999999994, 0}, {-0.49999999999999994, 0}, {1.5, 2}, {-1.5, -2}};
    for (const Case& c : cases) EXPECT_EQ(RoundHalfAway(c.in), c.out) << c.in;
}

TEST(RoundHalfAwayTest, OutOfRangeSaturates) {
    EXPECT_EQ(RoundHalfAway(1e300), kIntMax);
    EXPECT_EQ(RoundHalfAway(-1e300), kIntMin);
    // NaN fails ordinary comparisons, so it needs a case of its own beside the two range ends.
    EXPECT_EQ(RoundHalfAway(std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST(FixedSinTest, Cases) {
    struct Case {
        int angle, amplitude, out;
    } cases[] = {{90, 100, 100},   {-90, 100, -100}, {450, 1024, 1024}, {30, 3, 1},     {0, 1000, 0},
                 {180, 1000, 0},   {270, 7, -7},     {-450, 1024, -1024}, {720, 50, 0}, {210, 3, -1}};
    for (const Case& c : cases) EXPECT_EQ(FixedSin(c.angle, c.amplitude), c.out) << c.angle << " " << c.amplitude;
}

TEST(FixedSinTest, TableHoldsRoundedSines) {
    EXPECT_EQ(Kr::FixedSinTableEntry(0), 0);
    EXPECT_EQ(Kr::FixedSinTableEntry(30), 512);
    // sin 45 x 1024 is about 724.08, a value that really gets rounded.
    EXPECT_EQ(Kr::FixedSinTableEntry(45), 724);
    EXPECT_EQ(Kr::FixedSinTableEntry(90), 1024);
    EXPECT_EQ(Kr::FixedSinTableEntry(270), -1024);
}

TEST(FixedSinTest, ExtremeInputsDoNotOverflow) {
    // kIntMin % 360 is -128, so both sides look up 232 degrees.
    EXPECT_EQ(FixedSin(kIntMin, 1), FixedSin(kIntMin % 360 + 360, 1));
    EXPECT_EQ(FixedSin(kIntMax, 1000), FixedSin(kIntMax % 360, 1000));
    EXPECT_EQ(FixedSin(90, kIntMax), kIntMax);
    EXPECT_EQ(FixedSin(90, kIntMin), kIntMin);
    EXPECT_EQ(FixedSin(270, kIntMin), kIntMax);  // saturates: the true value is 2^31
    // Unlike the line above, this result fits in an int and must not be clamped.
    EXPECT_EQ(FixedSin(270, kIntMax), -kIntMax);
}

TEST(HypotTest, Cases) {
    EXPECT_EQ(Hypot2i(0, 0), 0.0L);
    // Exact equality works here: the ratio is 0.75, 1 + 0.5625 = 1.5625 has the root 1.25, and 4 x
    // 1.25 is 5 without rounding.
    EXPECT_EQ(Hypot2i(3, 4), 5.0L);
    EXPECT_EQ(Hypot2i(-3, 4), 5.0L);
    EXPECT_EQ(Hypot2i(4, -3), 5.0L);
    // Equal magnitudes use the constant factor, so the same product is expected to the last bit.
    EXPECT_EQ(Hypot2i(5, 5), 5 * 1.4142135623731L);
    EXPECT_EQ(Hypot2i(-7, 7), 7 * 1.4142135623731L);
    EXPECT_EQ(Hypot2d(0.0, 0.0), 0.0L);
    EXPECT_EQ(Hypot2d(-3.0, 4.0), 5.0L);
    EXPECT_EQ(Hypot2d(2.5, -2.5), 2.5L * 1.4142135623731L);
}

TEST(HypotTest, ExtremeIntegersDoNotOverflow) {
    constexpr std::int32_t lo = std::numeric_limits<std::int32_t>::min();
    // The magnitude 2^31 doesn't fit in 32 bits, so this fails if the sign is removed before
    // widening.
    EXPECT_EQ(Hypot2i(lo, 0), 2147483648.0L);
    EXPECT_EQ(Hypot2i(0, lo), 2147483648.0L);
    EXPECT_EQ(Hypot2i(lo, lo), 2147483648.0L * 1.4142135623731L);
    // The magnitudes differ by one, so the general formula runs instead of the equal case, and its
    // root is inexact.
    EXPECT_NEAR(static_cast<double>(Hypot2i(lo, std::numeric_limits<std::int32_t>::max())), 3037000499.26, 0.01);
}

}  // namespace
