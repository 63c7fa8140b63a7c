/*
 * Checks the line classes and the segment functions against small figures that can be worked out
 * by hand. The crossing tests cover pairings of vertical, horizontal and sloped lines, and the
 * later ones cover projection, near-parallel slopes and the choice between a segment's inside and
 * its ends.
 */
#include "foundation/math/lines.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(LineIntersectionTest, VerticalMeetsHorizontal) {
    KrPointD at;
    ASSERT_TRUE(LineIntersection({0, 0, 0, 10}, {-5, 5, 5, 5}, &at));
    EXPECT_EQ(at, (KrPointD{0, 5}));
    // The same pair swapped takes the other mixed branch and must give the same point.
    ASSERT_TRUE(LineIntersection({-5, 5, 5, 5}, {0, 0, 0, 10}, &at));
    EXPECT_EQ(at, (KrPointD{0, 5}));
}

TEST(LineIntersectionTest, TwoSlopedLines) {
    KrPointD at;
    ASSERT_TRUE(LineIntersection({0, 0, 10, 10}, {0, 10, 10, 0}, &at));
    EXPECT_DOUBLE_EQ(at.x, 5);
    EXPECT_DOUBLE_EQ(at.y, 5);
}

TEST(LineIntersectionTest, CrossingMayLieOutsideTheSegments) {
    KrPointD at;
    // The first pair solves y = x at x = 20, the second solves y = x / 2 at y = 8, so both ways of
    // evaluating a sloped line are used.
    ASSERT_TRUE(LineIntersection({0, 0, 1, 1}, {20, 0, 20, 1}, &at));
    EXPECT_EQ(at, (KrPointD{20, 20}));
    ASSERT_TRUE(LineIntersection({0, 0, 2, 1}, {0, 8, 1, 8}, &at));
    EXPECT_EQ(at, (KrPointD{16, 8}));
}

TEST(LineIntersectionTest, ParallelLinesDoNotMeet) {
    // The starting value shows at the end that a failed call leaves the output alone.
    KrPointD at{-1, -1};
    EXPECT_FALSE(LineIntersection({0, 0, 0, 10}, {3, 0, 3, 10}, &at));
    EXPECT_FALSE(LineIntersection({0, 1, 10, 1}, {0, 4, 10, 4}, &at));
    EXPECT_FALSE(LineIntersection({0, 0, 10, 10}, {0, 5, 10, 15}, &at));
    EXPECT_FALSE(LineIntersection({2, 2, 2, 2}, {0, 0, 0, 10}, &at));  // a point counts as vertical
    EXPECT_EQ(at, (KrPointD{-1, -1}));
}

TEST(SlopedLineTest, ValueThroughEachBase) {
    const KrSlopedLine line(2, 1);
    // ValueAt is inherited from both bases with opposite meanings, so a reference has to pick one:
    // on y = 2x + 1, x = 3 gives 7 and y = 7 gives 3.
    const I_YFUNC& asY = line;
    const I_XFUNC& asX = line;
    EXPECT_DOUBLE_EQ(asY.ValueAt(3), 7);
    EXPECT_DOUBLE_EQ(asX.ValueAt(7), 3);
    KrPointD foot1, foot2;
    // The line holds two separate I_UNKNOWN_FUNC bases, so the cast must start from one side; both
    // lead to the same override.
    EXPECT_DOUBLE_EQ(static_cast<const I_UNKNOWN_FUNC&>(asX).ProjectPoint({0, 6}, &foot1),
                     static_cast<const I_UNKNOWN_FUNC&>(asY).ProjectPoint({0, 6}, &foot2));
    EXPECT_EQ(foot1, foot2);
}

TEST(SlopedLineTest, PerpendicularFoot) {
    KrPointD foot;
    const double d = KrSlopedLine(1, 0).ProjectPoint({0, 2}, &foot);
    EXPECT_DOUBLE_EQ(foot.x, 1);
    EXPECT_DOUBLE_EQ(foot.y, 1);
    EXPECT_NEAR(d, std::sqrt(2.0), 1e-12);
}

TEST(SlopedLineTest, NearlyEqualSlopesAreParallel) {
    KrPointD at;
    // The slopes differ by 0.00005, under the 0.0001 limit, while 0.001 below is over it.
    EXPECT_TRUE(KrSlopedLine::IsParallel(KrSlopedLine(1.0, 0), KrSlopedLine(1.00005, 3)));
    EXPECT_FALSE(KrSlopedLine::Intersect(KrSlopedLine(1.0, 0), KrSlopedLine(1.00005, 3), &at));
    EXPECT_FALSE(KrSlopedLine::IsParallel(KrSlopedLine(1.0, 0), KrSlopedLine(1.001, 3)));
}

TEST(AxisLineTest, ProjectAndValue) {
    KrPointD foot;
    EXPECT_DOUBLE_EQ(KrVerticalLine(3).ProjectPoint({-1, 7}, &foot), 4);
    EXPECT_EQ(foot, (KrPointD{3, 7}));
    EXPECT_DOUBLE_EQ(KrVerticalLine(3).ValueAt(100), 3);
    EXPECT_DOUBLE_EQ(KrHorizontalLine(-2).ProjectPoint({5, 1}, &foot), 3);
    EXPECT_EQ(foot, (KrPointD{5, -2}));
}

struct ClosestCase {
    KrSegment segment;
    KrPointD point;
    KrPointD closest;
    double distance;
};

TEST(SegmentClosestPointTest, Cases) {
    const ClosestCase cases[] = {
        {{0, 0, 10, 0}, {15, 3}, {10, 0}, 5.830951894845301},   // beyond the end
        {{0, 0, 10, 0}, {4, -3}, {4, 0}, 3},                     // above the middle
        {{10, 0, 0, 0}, {-2, 0}, {0, 0}, 2},                     // ends in reverse order
        {{0, 0, 0, 10}, {3, 12.9}, {0, 10}, 3.605551275463989},  // point truncated to (3, 12)
        {{0, 0, 0, 10}, {-1, 10}, {0, 10}, 1},            // at the end's level: on the line
        {{0, 0, 10, 10}, {0, 2}, {1, 1}, 1.4142135623730951},    // perpendicular foot inside
        {{0, 0, 10, 10}, {-3, -1}, {0, 0}, 3.1622776601683795},  // foot outside: nearer end
        {{0, 0, 10, 10}, {13, 11}, {10, 10}, 3.1622776601683795},
    };
    // The point is printed on a distance failure to tell which row of the table broke.
    for (const ClosestCase& c : cases) {
        KrPointD closest;
        EXPECT_NEAR(SegmentClosestPoint(c.segment, c.point, &closest), c.distance, 1e-9) << c.point.x << "," << c.point.y;
        EXPECT_NEAR(closest.x, c.closest.x, 1e-9);
        EXPECT_NEAR(closest.y, c.closest.y, 1e-9);
    }
}

TEST(SegmentClosestPointTest, PointOnTheLineBeyondTheFirstEnd) {
    KrPointD closest;
    // The point lies on the infinite line y = 2 - x, so its foot is itself at distance 0. Only the
    // range check sends the result to the end (0, 2).
    EXPECT_NEAR(SegmentClosestPoint({0, 2, 2, 0}, {-1, 3}, &closest), std::sqrt(2.0), 1e-9);
    EXPECT_EQ(closest, (KrPointD{0, 2}));
}

TEST(SegmentClosestPointTest, ExtremeCoordinatesStayFinite) {
    KrPointD closest;
    // The x of the point saturates at the smallest 32-bit value, which makes the horizontal offset
    // 4294967295, more than 32 signed bits hold.
    const double d = SegmentClosestPoint({2147483647, 0, 2147483647, 5}, {-1e300, 100}, &closest);
    EXPECT_TRUE(std::isfinite(d));
    EXPECT_EQ(closest, (KrPointD{2147483647, 5}));
}

TEST(LineClosestPointTest, FootOnTheInfiniteLine) {
    KrPointD foot;
    // The foot stays at x = 15, past the end at 10, where SegmentClosestPoint would give (10, 0).
    EXPECT_DOUBLE_EQ(LineClosestPoint({0, 0, 10, 0}, {15, 3}, &foot), 3);
    EXPECT_EQ(foot, (KrPointD{15, 0}));
    EXPECT_DOUBLE_EQ(LineClosestPoint({2, 0, 2, 1}, {-3, 40}, &foot), 5);
    EXPECT_EQ(foot, (KrPointD{2, 40}));
}

}  // namespace
