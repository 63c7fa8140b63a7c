/*
 * Checks overlap and containment where the half-open edges matter: rectangles that touch, lie
 * apart, nest or have a negative width, and one reaching past the int range.
 */
#include "framework/base/rect.h"

#include <gtest/gtest.h>

namespace Pyxa {
namespace {

TEST(RectTest, IntersectionTable) {
    struct Case {
        Rect a, b, expected;
    } cases[] = {
        {{0, 0, 10, 10}, {10, 0, 5, 5}, {10, 0, 0, 5}},   // touching: zero width keeps its place
        {{0, 0, 10, 10}, {11, 0, 5, 5}, {0, 0, 0, 0}},    // apart: all zero
        {{0, 0, 10, 10}, {2, 3, 4, 4}, {2, 3, 4, 4}},     // inside
        {{-5, -5, 10, 10}, {0, 0, 10, 10}, {0, 0, 5, 5}}, // overlap at a corner
        {{0, 0, 10, 10}, {0, 12, 5, 5}, {0, 0, 0, 0}},    // below
        {{0, 0, 10, 10}, {3, 3, -2, 4}, {0, 0, 0, 0}},    // negative width
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Rect::Intersection(c.a, c.b), c.expected);
        // Swapping the arguments must not change the result.
        EXPECT_EQ(Rect::Intersection(c.b, c.a), c.expected);
    }
}

TEST(RectTest, IntersectionNearTheIntRangeDoesNotOverflow) {
    // The right edge is 2147484000, above the largest int 2147483647, so an int sum would
    // overflow.
    const Rect big(2147483000, 0, 1000, 10);
    EXPECT_EQ(Rect::Intersection(big, big), Rect(2147483000, 0, 1000, 10));
}

TEST(RectTest, ContainsIsHalfOpen) {
    const Rect r(1, 2, 3, 4);
    EXPECT_TRUE(r.Contains(1, 2));
    // The last column and row inside are 1 + 3 - 1 = 3 and 2 + 4 - 1 = 5.
    EXPECT_TRUE(r.Contains(3, 5));
    EXPECT_FALSE(r.Contains(4, 2));
    EXPECT_FALSE(r.Contains(1, 6));
    EXPECT_FALSE(r.Contains(0, 2));
}

}  // namespace
}  // namespace Pyxa
