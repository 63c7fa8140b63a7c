/*
 * Checks the length helper, single segments and resampled curves against values worked out by hand
 * or recomputed from the source. Most of the resampling tests use one zig-zag spline, whose length
 * as a parameter is 7 while its length in pixels is above 280, so mixing up the two measures would
 * show.
 */
#include "engine/sprites/parametric_function.h"

#include <gtest/gtest.h>

#include "engine/sprites/spline.h"

namespace {

TEST(FloatHypotTest, Table) {
    struct Case {
        float a, b, expected;
    };
    // Covers each branch: either side larger, equal magnitudes with and without a sign, both zero,
    // and one side zero.
    const Case cases[] = {
        {3.0f, 4.0f, 5.0f},
        {-4.0f, 3.0f, 5.0f},
        {2.0f, 2.0f, 2.0f * 1.4142135623731f},
        {-2.0f, 2.0f, 2.0f * 1.4142135623731f},
        {0.0f, 0.0f, 0.0f},
        {0.0f, -7.0f, 7.0f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(FloatHypot(c.a, c.b), c.expected) << c.a << ", " << c.b;
    }
}

TEST(ParametricStraightLineTest, ParameterIsPixelsFromTheStart) {
    const KrParametricStraightLine line(10.0f, 20.0f, 13.0f, 24.0f);
    EXPECT_FLOAT_EQ(line.Length(), 5.0f);
    KrFloatPoint p;
    // The direction is (3/5, 4/5), so 2.5 pixels add (1.5, 2) to the start.
    line.Evaluate(p, 2.5f);
    EXPECT_FLOAT_EQ(p.x, 11.5f);
    EXPECT_FLOAT_EQ(p.y, 22.0f);
    line.Evaluate(p, -5.0f);  // extrapolates backwards
    EXPECT_FLOAT_EQ(p.x, 7.0f);
    EXPECT_FLOAT_EQ(p.y, 16.0f);
}

TEST(ParametricStraightLineTest, ZeroLengthHasNoDirectionAndStaysAtItsStart) {
    const KrParametricStraightLine line(4.0f, 5.0f, 4.0f, 5.0f);
    EXPECT_EQ(line.Length(), 0.0f);
    EXPECT_EQ(line.DirectionX(), 0.0f);
    EXPECT_EQ(line.DirectionY(), 0.0f);
    KrFloatPoint p;
    line.Evaluate(p, 10.0f);
    EXPECT_EQ(p, (KrFloatPoint{4.0f, 5.0f}));
}

// A spline of 7 segments through a zig-zag, as the game's paths are built.
// Its path runs from (0, 0) to (280, 30).
void AddSevenSegments(KrCatmullRomSpline& spline) {
    const int xs[] = {0, 0, 40, 80, 120, 160, 200, 240, 280, 280};
    const int ys[] = {0, 0, 30, 0, 30, 0, 30, 0, 30, 30};
    for (int i = 0; i < 10; ++i) spline.AddPoint(xs[i], ys[i]);
}

TEST(SmoothParametricFunctionTest, LengthIsTheSumOfTheChords) {
    KrCatmullRomSpline spline;
    AddSevenSegments(spline);
    ASSERT_EQ(spline.Length(), 7.0f);
    const KrSmoothParametricFunction smooth(spline, 50);
    ASSERT_EQ(smooth.Entries().size(), 50u);

    float sum = 0.0f;
    KrFloatPoint previous;
    spline.Evaluate(previous, 0.0f);
    // Repeats the sampling and summing independently of the table, with the same 50 parameters.
    for (int i = 1; i <= 50; ++i) {
        KrFloatPoint point;
        spline.Evaluate(point, 7.0f * static_cast<float>(i) / 50.0f);
        sum += FloatHypot(point.x - previous.x, point.y - previous.y);
        previous = point;
    }
    EXPECT_FLOAT_EQ(smooth.Length(), sum);
    EXPECT_GT(smooth.Length(), 280.0f);  // longer than the straight span it crosses
}

TEST(SmoothParametricFunctionTest, EvaluatesAlongTheChordsAndExtrapolatesAtBothEnds) {
    KrCatmullRomSpline spline;
    AddSevenSegments(spline);
    const KrSmoothParametricFunction smooth(spline, 50);
    const auto& entries = smooth.Entries();

    // Exactly at a cumulative length: the end of that entry's chord.
    for (std::size_t k : {std::size_t{0}, std::size_t{9}, std::size_t{30}, std::size_t{49}}) {
        KrFloatPoint at, chord_end;
        // Subtracting cumulative sums rounds a little, so the result is compared with the chord's
        // end within a tolerance.
        smooth.Evaluate(at, entries[k].cumulative_length);
        entries[k].segment->Evaluate(chord_end, entries[k].segment->Length());
        EXPECT_NEAR(at.x, chord_end.x, 1e-3f) << k;
        EXPECT_NEAR(at.y, chord_end.y, 1e-3f) << k;
    }

    KrFloatPoint start, before, end, beyond;
    smooth.Evaluate(start, 0.0f);
    EXPECT_EQ(start, (KrFloatPoint{0.0f, 0.0f}));  // the spline's second point
    smooth.Evaluate(before, -3.0f);
    // Reuses start for the expected value. A negative distance falls to the first chord unchanged,
    // so exact equality holds.
    entries.front().segment->Evaluate(start, -3.0f);
    EXPECT_EQ(before, start);
    smooth.Evaluate(end, smooth.Length());
    EXPECT_NEAR(end.x, 280.0f, 1e-2f);
    EXPECT_NEAR(end.y, 30.0f, 1e-2f);
    smooth.Evaluate(beyond, smooth.Length() + 4.0f);
    const auto& last = *entries.back().segment;
    // Past the end the last chord simply continues, so 4 more pixels add 4 times its direction.
    EXPECT_NEAR(beyond.x - end.x, 4.0f * last.DirectionX(), 1e-3f);
    EXPECT_NEAR(beyond.y - end.y, 4.0f * last.DirectionY(), 1e-3f);
}

TEST(SmoothParametricFunctionTest, FewerThanTwoSamplesMakeOneChord) {
    const KrParametricStraightLine line(0.0f, 0.0f, 30.0f, 40.0f);
    // Every count below 2 is treated as one sample at the source's end; half of that 50 pixel
    // chord is (15, 20).
    for (int samples : {1, 0, -5}) {
        const KrSmoothParametricFunction smooth(line, samples);
        ASSERT_EQ(smooth.Entries().size(), 1u) << samples;
        EXPECT_FLOAT_EQ(smooth.Length(), 50.0f) << samples;
        KrFloatPoint p;
        smooth.Evaluate(p, 25.0f);
        EXPECT_FLOAT_EQ(p.x, 15.0f);
        EXPECT_FLOAT_EQ(p.y, 20.0f);
    }
}

TEST(SmoothParametricFunctionTest, EmptyAndAssigned) {
    KrSmoothParametricFunction empty;
    EXPECT_EQ(empty.Length(), 0.0f);
    // Starts away from zero to show that an empty function writes the point and does not just
    // leave it alone.
    KrFloatPoint p{9.0f, 9.0f};
    empty.Evaluate(p, 3.0f);
    EXPECT_EQ(p, KrFloatPoint{});

    // A curve of no length (a spline without segments) samples to chords of length 0.
    KrCatmullRomSpline short_spline;
    short_spline.AddPoint(1, 2);
    // One point gives ten chords of length 0. A distance of 5 then picks the last of them, whose
    // zero direction keeps the result at (1, 2).
    const KrSmoothParametricFunction flat(short_spline, 10);
    EXPECT_EQ(flat.Length(), 0.0f);
    flat.Evaluate(p, 5.0f);
    EXPECT_EQ(p, (KrFloatPoint{1.0f, 2.0f}));

    KrCatmullRomSpline spline;
    AddSevenSegments(spline);
    const KrSmoothParametricFunction source(spline, 100);
    empty.Assign(source);
    EXPECT_EQ(empty.Length(), source.Length());
    ASSERT_EQ(empty.Entries().size(), 100u);
    // Compares pointers: assigning copies the table but not the chords it points to.
    EXPECT_EQ(empty.Entries()[42].segment, source.Entries()[42].segment);  // shared chords
}

}  // namespace
