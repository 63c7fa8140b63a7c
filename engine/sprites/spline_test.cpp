/*
 * Checks the curves against values worked out by hand: the ends and middle of one Hermite segment,
 * then the segments and tangents a cardinal spline derives from its control points, and last how a
 * parameter is mapped to a segment.
 */
#include "engine/sprites/spline.h"

#include <gtest/gtest.h>

namespace {

TEST(HermiteCurveTest, EndsAndMidpoint) {
    const KrHermiteCurve curve(0, 0, 10, 20, 4, 0, 0, -8);
    EXPECT_EQ(curve.Length(), 1.0f);
    KrFloatPoint p;
    curve.Evaluate(p, 0.0f);
    EXPECT_EQ(p, (KrFloatPoint{0.0f, 0.0f}));
    curve.Evaluate(p, 1.0f);
    EXPECT_EQ(p, (KrFloatPoint{10.0f, 20.0f}));
    // h00 = h01 = 0.5, h10 = 0.125, h11 = -0.125 at t = 0.5.
    curve.Evaluate(p, 0.5f);
    // x is 10 x 0.5 + 4 x 0.125 = 5.5, and y is 20 x 0.5 + (-8) x (-0.125) = 11.
    EXPECT_FLOAT_EQ(p.x, 5.0f + 0.5f);
    EXPECT_FLOAT_EQ(p.y, 10.0f + 1.0f);
}

TEST(CardinalSplineTest, SegmentsComeFromTheFourthPointOn) {
    KrCatmullRomSpline spline;
    EXPECT_EQ(spline.Tension(), 0.5f);
    spline.AddPoint(0, 0);
    spline.AddPoint(10, 0);
    spline.AddPoint(21, 5);
    EXPECT_TRUE(spline.Segments().empty());
    EXPECT_EQ(spline.Length(), 0.0f);

    spline.AddPoint(30, 17);
    ASSERT_EQ(spline.Segments().size(), 1u);
    EXPECT_EQ(spline.Length(), 1.0f);
    const KrHermiteCurve& first = *spline.Segments()[0];
    EXPECT_EQ(first.Start(), (KrFloatPoint{10.0f, 0.0f}));
    EXPECT_EQ(first.End(), (KrFloatPoint{21.0f, 5.0f}));
    // 0.5 x (21 - 0, 5 - 0) and 0.5 x (30 - 10, 17 - 0), truncated toward zero.
    EXPECT_EQ(first.StartTangent(), (KrFloatPoint{10.0f, 2.0f}));
    // The second segment must start with this same tangent, which makes the joint between the two
    // smooth.
    EXPECT_EQ(first.EndTangent(), (KrFloatPoint{10.0f, 8.0f}));

    spline.AddPoint(25, 30);
    ASSERT_EQ(spline.Segments().size(), 2u);
    // 0.5 x (30 - 10, 17 - 0) and 0.5 x (25 - 21, 30 - 5) = (2, 12.5) -> (2, 12).
    EXPECT_EQ(spline.Segments()[1]->StartTangent(), (KrFloatPoint{10.0f, 8.0f}));
    EXPECT_EQ(spline.Segments()[1]->EndTangent(), (KrFloatPoint{2.0f, 12.0f}));
}

TEST(CardinalSplineTest, NegativeTangentsTruncateTowardZero) {
    KrCardinalSpline spline(0.5f);
    // The points are (0, 0), (-3, 3), (-6, 6) and (-9, 9), so the start tangent is 0.5 x (-6 - 0,
    // 6 - 0) = (-3, 3).
    for (int x : {0, -3, -6, -9}) spline.AddPoint(x, -x);
    const KrHermiteCurve& segment = *spline.Segments()[0];
    EXPECT_EQ(segment.StartTangent(), (KrFloatPoint{-3.0f, 3.0f}));
    spline.AddPoint(-10, 0);
    // 0.5 x (-10 - -6, 0 - 6) = (-2, -3); 0.5 x (-9 - -3, 9 - 3) = (-3, 3).
    EXPECT_EQ(spline.Segments()[1]->StartTangent(), (KrFloatPoint{-3.0f, 3.0f}));
    EXPECT_EQ(spline.Segments()[1]->EndTangent(), (KrFloatPoint{-2.0f, -3.0f}));
}

TEST(CardinalSplineTest, ParameterPicksTheSegmentAndExtrapolatesOutside) {
    KrCatmullRomSpline spline;
    // The segments run from x = 10 to x = 40. For t = 3.5 the last one is evaluated at 1.5, giving
    // 25 + 20 = 45; t = -1.5 stays in the first and gives 10 - 15 = -5.
    for (int x : {0, 10, 20, 30, 40, 50}) spline.AddPoint(x, 0);  // three segments
    struct Case {
        float t;
        float x;
    };
    // Evenly spaced points on a line give a linear spline: x = 10 + 10 t.
    const Case cases[] = {{0.0f, 10.0f}, {0.5f, 15.0f}, {1.0f, 20.0f}, {2.25f, 32.5f},
                          {3.0f, 40.0f}, {3.5f, 45.0f}, {-0.5f, 5.0f}, {-1.5f, -5.0f}};
    for (const Case& c : cases) {
        KrFloatPoint p;
        spline.Evaluate(p, c.t);
        EXPECT_NEAR(p.x, c.x, 1e-4f) << "t = " << c.t;
        EXPECT_EQ(p.y, 0.0f);
    }
}

TEST(CardinalSplineTest, WithoutSegmentsAnswersItsFirstPoint) {
    KrCatmullRomSpline spline;
    // Starts away from zero, so an output left unwritten would be noticed.
    KrFloatPoint p{1.0f, 1.0f};
    spline.Evaluate(p, 0.5f);
    EXPECT_EQ(p, KrFloatPoint{});
    spline.AddPoint(7, 8);
    spline.Evaluate(p, 0.5f);
    EXPECT_EQ(p, (KrFloatPoint{7.0f, 8.0f}));
}

}  // namespace
