/*
 * Tests rectangle subtraction in two ways. Worked examples compare whole lists, so they fix the
 * order of the pieces as well as their shape. Random pairs and a full set of edge placements go
 * through a point-by-point check that accepts any split covering the right area. The last tests
 * cover the list operations built on top.
 */
#include "foundation/math/rect_list.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// Gives a braced list its type, and the parentheses of the call keep its commas from splitting the
// macro argument.
RectList L(std::initializer_list<KrRect> rects) { return RectList(rects); }

TEST(SubtractRectToListTest, WorkedExamples) {
    const KrRect a{0, 0, 10, 10};
    // The corner (5, 5) lies inside a: the full-height strip on the left comes first, then the
    // part above b.
    EXPECT_EQ(SubtractRectToList(a, {5, 5, 15, 15}), L({{0, 0, 5, 10}, {5, 0, 10, 5}}));
    EXPECT_EQ(SubtractRectToList(a, {-5, -5, 15, 15}), L({}));
    EXPECT_EQ(SubtractRectToList(a, {20, 20, 30, 30}), L({{0, 0, 10, 10}}));
    // No corner of b lies inside a, so b cuts through as a band and leaves both sides.
    EXPECT_EQ(SubtractRectToList(a, {3, -5, 6, 15}), L({{0, 0, 3, 10}, {6, 0, 10, 10}}));
}

TEST(SubtractRectToListTest, HoleInTheMiddleGivesFourPieces) {
    // The left and right pieces take the full height; those above and below only span x from 3 to
    // 6.
    EXPECT_EQ(SubtractRectToList({0, 0, 10, 10}, {3, 4, 6, 8}),
              L({{0, 0, 3, 10}, {6, 0, 10, 10}, {3, 0, 6, 4}, {3, 8, 6, 10}}));
}

TEST(SubtractRectToListTest, EmptyRectangles) {
    EXPECT_EQ(SubtractRectToList({0, 0, 0, 10}, {20, 20, 30, 30}), L({}));
    EXPECT_EQ(SubtractRectToList({5, 5, 1, 1}, {0, 0, 10, 10}), L({}));
    EXPECT_EQ(SubtractRectToList({0, 0, 10, 10}, {4, 4, 4, 8}), L({{0, 0, 10, 10}}));
    // An inverted b, with right 2 below left 8, counts as empty and cuts nothing.
    EXPECT_EQ(SubtractRectToList({0, 0, 10, 10}, {8, 0, 2, 10}), L({{0, 0, 10, 10}}));
}

TEST(SubtractRectToListTest, TouchingEdgesDoNotOverlap) {
    EXPECT_EQ(SubtractRectToList({0, 0, 10, 10}, {10, 0, 20, 10}), L({{0, 0, 10, 10}}));
    EXPECT_EQ(SubtractRectToList({0, 0, 10, 10}, {0, 10, 10, 20}), L({{0, 0, 10, 10}}));
}

TEST(SubtractRectToListTest, ExtremeCoordinatesAreSafe) {
    constexpr std::int32_t lo = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t hi = std::numeric_limits<std::int32_t>::max();
    EXPECT_EQ(SubtractRectToList({lo, lo, hi, hi}, {lo, 0, hi, hi}), L({{lo, lo, hi, 0}}));
    EXPECT_EQ(SubtractRectToList({lo, lo, hi, hi}, {lo + 1, lo, hi, hi}), L({{lo, lo, lo + 1, hi}}));
    EXPECT_EQ(SubtractRectToList({0, 0, 10, 10}, {5, 5, hi, hi}), L({{0, 0, 5, 10}, {5, 0, 10, 5}}));
    // Only b's bottom-right corner lies inside a, so the boxes get turned. Turning negates the
    // lowest 32-bit value, which fits only in the wider type.
    EXPECT_EQ(SubtractRectToList({0, 0, 10, 10}, {lo, lo, 5, 5}), L({{5, 0, 10, 10}, {0, 5, 5, 10}}));
}

// Checks, point by point over a grid that covers both rectangles, that the
// pieces are non-empty, lie inside a, never overlap, and cover exactly a minus b.
void ExpectExactDifference(const KrRect& a, const KrRect& b, const RectList& pieces, int lo, int hi) {
    // The grid below cannot notice an empty piece, as it covers no point, nor a part reaching
    // beyond the grid.
    for (const KrRect& p : pieces) {
        ASSERT_FALSE(p.IsEmpty());
        ASSERT_TRUE(p.left >= a.left && p.right <= a.right && p.top >= a.top && p.bottom <= a.bottom);
    }
    for (int y = lo; y < hi; ++y) {
        for (int x = lo; x < hi; ++x) {
            int covering = 0;
            // Counting, rather than stopping at the first hit, exposes overlapping pieces as a 2.
            for (const KrRect& p : pieces) covering += PointInRect(p, x, y) ? 1 : 0;
            const bool wanted = PointInRect(a, x, y) && !PointInRect(b, x, y);
            ASSERT_EQ(covering, wanted ? 1 : 0) << "at " << x << "," << y;
        }
    }
}

TEST(SubtractRectToListTest, RandomPairsGiveExactlyTheDifference) {
    std::mt19937 gen(20261214);
    // The four edges are drawn independently, so empty and inverted rectangles turn up too. The
    // grid passed below leaves a margin of one around this range.
    std::uniform_int_distribution<int> coord(-3, 12);
    for (int i = 0; i < 20000; ++i) {
        const KrRect a{coord(gen), coord(gen), coord(gen), coord(gen)};
        const KrRect b{coord(gen), coord(gen), coord(gen), coord(gen)};
        const RectList pieces = SubtractRectToList(a, b);
        ASSERT_LE(pieces.size(), 4u);
        ExpectExactDifference(a, b, pieces, -4, 13);
        // A fatal assertion only leaves the helper, so the caller has to check for it and stop.
        if (HasFatalFailure()) {
            ADD_FAILURE() << "a={" << a.left << "," << a.top << "," << a.right << "," << a.bottom << "} b={" << b.left
                          << "," << b.top << "," << b.right << "," << b.bottom << "}";
            return;
        }
    }
}

TEST(SubtractRectToListTest, EveryCornerPlacementGivesExactlyTheDifference) {
    // b's edges before, on and inside every edge of a, in every combination.
    const int edges[] = {-1, 0, 1, 4, 5, 6};
    const KrRect a{0, 0, 5, 5};
    for (int l : edges)
        for (int t : edges)
            for (int r : edges)
                for (int btm : edges) {
                    // Six values for each edge give 1296 rectangles, inverted ones included.
                    const KrRect b{l, t, r, btm};
                    ExpectExactDifference(a, b, SubtractRectToList(a, b), -2, 8);
                    if (HasFatalFailure()) {
                        ADD_FAILURE() << "b={" << l << "," << t << "," << r << "," << btm << "}";
                        return;
                    }
                }
}

TEST(RectListTest, SubtractEachMemberInOrder) {
    const RectList list = L({{0, 0, 10, 10}, {20, 0, 30, 10}});
    EXPECT_EQ(list.Subtract({5, -5, 25, 15}), L({{0, 0, 5, 10}, {25, 0, 30, 10}}));
    EXPECT_EQ(list.size(), 2u);
}

TEST(RectListTest, Intersects) {
    EXPECT_FALSE(L({}).Intersects({0, 0, 10, 10}));
    const RectList list = L({{0, 0, 10, 10}, {20, 0, 30, 10}});
    EXPECT_TRUE(list.Intersects({25, 5, 26, 6}));
    // This rectangle fills the gap between the members exactly, touching both without overlapping.
    EXPECT_FALSE(list.Intersects({10, 0, 20, 10}));
    EXPECT_FALSE(list.Intersects({5, 5, 5, 9}));
}

TEST(RectListTest, AppendToItselfAddsOneCopy) {
    RectList list = L({{0, 0, 1, 1}, {2, 2, 3, 3}});
    // The list is its own argument; ending with four members shows the old ones were copied before
    // it grew.
    list.Append(list);
    EXPECT_EQ(list, L({{0, 0, 1, 1}, {2, 2, 3, 3}, {0, 0, 1, 1}, {2, 2, 3, 3}}));
    list.Append(L({{9, 9, 10, 10}}));
    EXPECT_EQ(list.back(), (KrRect{9, 9, 10, 10}));
}

}  // namespace
