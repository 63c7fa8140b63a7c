/*
 * Drives GameItem's drag, release, shove and pointer-warp code step by step and reads the
 * resulting offsets back through Motion(). The tests place items with Put, call StartDrag so that
 * the open directions are worked out from the neighbours present, then feed pointer pixels to
 * UpdateDrag and ticks to Update. OctantOfAngle and Normalize2d are checked on their own, with no
 * fixture. The last two tests go through the grid, to check that neither a pull nor a shove
 * changes by itself which cell holds the item.
 */
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "game/pieces/game_sprite.h"
#include "game/pieces/testing/pieces_fixture.h"

namespace {

using pieces_testing::PiecesTest;
constexpr double kPi = std::numbers::pi;

class DragTest : public PiecesTest {
protected:
    // The held item at (2, 2) with a mergeable neighbour in every direction
    // unless told otherwise.
    TestItem& Held(bool neighbours = true) {
        TestItem& item = Put(2, 2);
        if (neighbours)
            for (int o = 0; o < 8; ++o) {
                const CellStep d = OctantToDelta(o);
                Put(2 + d.dx, 2 + d.dy);
            }
        // StartDrag has to come after the neighbours: it fixes the open directions from the cells
        // filled at that moment, so a neighbour put later would not open its direction.
        item.StartDrag(false);
        return item;
    }
    // The pixel of the held item's cell centre (40 px in) plus an offset.
    static int Cx(int dx) { return 217 + 2 * 80 + 40 + dx; }
    // For row 2 the centre is 68 + 160 + 40 = 268. The last 40 has to match the fixed 40 px that
    // UpdateDrag adds, otherwise the offsets in the tests would no longer be pull lengths.
    static int Cy(int dy) { return 68 + 2 * 80 + 40 + dy; }
};

TEST(OctantOfAngle, CutsTheCircleIntoEighthsStartingHalfAnEighthBelowZero) {
    // An eighth takes in its lower edge but not its upper one: pi/8 gives 1, while 1e-9 less still
    // gives 0. Just below -pi/8 the shifted angle turns negative, is lifted by a full circle to
    // slightly under 2 pi, and so lands in 7.
    const struct {
        double angle;
        int octant;
    } cases[] = {{0, 0},           {-kPi / 8, 0},       {kPi / 8 - 1e-9, 0}, {kPi / 8, 1},      {kPi / 4, 1},
                 {kPi / 2, 2},     {3 * kPi / 4, 3},    {kPi, 4},            {-kPi + 1e-9, 4},  {-3 * kPi / 4, 5},
                 {-kPi / 2, 6},    {-kPi / 4, 7},       {-kPi / 8 - 1e-9, 7}};
    for (const auto& c : cases) EXPECT_EQ(GameItem::OctantOfAngle(c.angle), c.octant) << c.angle;
    // A NaN angle has no direction; it must come out as octant 0 instead of reaching the cast to
    // int.
    EXPECT_EQ(GameItem::OctantOfAngle(NAN), 0);
}

TEST(Normalize2d, DividesByTheLength) {
    double x = 3, y = 4;
    Normalize2d(x, y);
    EXPECT_NEAR(x, 0.6, 1e-12);
    EXPECT_NEAR(y, 0.8, 1e-12);
    // A zero vector has no length to divide by, and 0 / 0 would give NaN.
    double zx = 0, zy = 0;
    Normalize2d(zx, zy);
    EXPECT_EQ(zx, 0);
}

TEST_F(DragTest, SnapPutsTheLengthOnTheOctantsAxes) {
    TestItem& item = Put(0, 0);
    // 50.9 * cos(pi/4) is 35.99, so the diagonal leg is 35, and the straight length is 50: both
    // are cut, not rounded.
    const int a = static_cast<int>(50.9 * std::cos(kPi / 4));
    const struct {
        int octant;
        int x, y;
    } cases[] = {{0, 50, 0}, {1, a, a}, {2, 0, 50}, {3, -a, a}, {4, -50, 0}, {5, -a, -a}, {6, 0, -50}, {7, a, -a}};
    for (const auto& c : cases) {
        item.SnapDragTarget(50.9L, c.octant);
        EXPECT_EQ(item.Motion().dragTargetX, c.x) << c.octant;
        EXPECT_EQ(item.Motion().dragTargetY, c.y) << c.octant;
    }
}

// The pointer offset and the expected drag offset differ when the pull is crooked: (-60, 10) is
// 60.8 px long, falls in octant 4 and is snapped to (-60, 0).
struct PullCase {
    const char* what;
    int dx, dy;          // pointer minus the cell centre
    bool commits;
    CellStep step;       // when it commits
    int offsetX, offsetY;  // the drag offset afterwards
};

class Pull : public DragTest, public ::testing::WithParamInterface<PullCase> {};

TEST_P(Pull, FollowsThePullAndCommitsPastTheThreshold) {
    const PullCase& k = GetParam();
    TestItem& item = Held();
    // UpdateDrag writes step only when it commits. (9, 9) is no unit step, so a commit that forgot
    // to write it would fail the comparison below.
    CellStep step{9, 9};
    EXPECT_EQ(item.UpdateDrag(Cx(k.dx), Cy(k.dy), step), k.commits) << k.what;
    if (k.commits) {
        EXPECT_EQ(step, k.step) << k.what;
    }
    EXPECT_EQ(item.Motion().dragX, k.offsetX) << k.what;
    EXPECT_EQ(item.Motion().dragY, k.offsetY) << k.what;
}

// Straight pulls commit above 50 px and diagonal ones above 75, measured after the legs are cut to
// whole pixels. (43, 42) is 60.1 px long, which gives legs of 42 and a pull of 59.4. (55, 54) is
// 77.1 px long, which gives legs of 54 and a pull of 76.4.
INSTANTIATE_TEST_SUITE_P(
    Table, Pull,
    ::testing::Values(PullCase{"14 px right moves, never commits", 14, 0, false, {}, 14, 0},
                      PullCase{"50 px right does not commit", 50, 0, false, {}, 50, 0},
                      PullCase{"51 px right commits", 51, 0, true, {1, 0}, 51, 0},
                      PullCase{"51 px up commits", 0, -51, true, {0, -1}, 0, -51},
                      PullCase{"a near-straight pull snaps to the axis", -60, 10, true, {-1, 0}, -60, 0},
                      PullCase{"60 px diagonally does not commit", 43, 42, false, {}, 42, 42},
                      PullCase{"77 px diagonally commits", 55, 54, true, {1, 1}, 54, 54},
                      PullCase{"77 px up-left commits", -55, -54, true, {-1, -1}, -54, -54},
                      PullCase{"the centre itself does nothing", 0, 0, false, {}, 0, 0}));

TEST_F(DragTest, PullTowardAClosedDirectionLeavesTheItemStill) {
    TestItem& item = Put(2, 2);
    Put(3, 2);  // only a right-hand neighbour
    item.StartDrag(false);
    EXPECT_TRUE(item.MergeDirection(0));
    for (int o = 1; o < 8; ++o) EXPECT_FALSE(item.MergeDirection(o)) << o;
    CellStep step;
    // The lengths cover both branches of UpdateDrag, under 15 px and from 15 px up, and 80 and 200
    // would be long enough to commit if octant 2 were open.
    for (int length : {10, 30, 80, 200}) {
        EXPECT_FALSE(item.UpdateDrag(Cx(0), Cy(length), step));
        EXPECT_EQ(item.Motion().dragX, 0);
        EXPECT_EQ(item.Motion().dragY, 0);
    }
    EXPECT_FALSE(item.UpdateDrag(0, 0, step)) << "a pointer at (0, 0) is ignored";
}

TEST_F(DragTest, WithoutDiagonalMergesNoDiagonalFlagIsSet) {
    // The grid's switch must be set before Held, because StartDrag inside it reads the switch
    // while computing the directions.
    Grid().allow_diagonal_merges = false;
    TestItem& item = Held();
    for (int o = 0; o < 8; ++o) EXPECT_EQ(item.MergeDirection(o), o % 2 == 0) << o;
    CellStep step;
    // This pull lies in octant 1, which is closed. It is not bent to the open octants 0 or 2
    // beside it, so the item stays put.
    EXPECT_FALSE(item.UpdateDrag(Cx(60), Cy(60), step));
    EXPECT_EQ(item.Motion().dragX, 0);
    EXPECT_EQ(item.Motion().dragY, 0);
}

TEST_F(DragTest, MergeDirectionsSkipOffBoardDeadAndUnwillingNeighbours) {
    // From the corner, octants 3 to 7 point off the board. Octant 0 meets the dead piece, octant 2
    // the blue one, and only octant 1, one column right and one row down, meets a live piece of
    // the same colour.
    TestItem& corner = Put(0, 0, PieceType::Tuzzle, kRed);
    Put(1, 0, PieceType::Tuzzle, kRed).dead = true;
    Put(0, 1, PieceType::Tuzzle, kBlue);
    Put(1, 1, PieceType::Tuzzle, kRed);
    corner.StartDrag(false);
    for (int o = 0; o < 8; ++o) EXPECT_EQ(corner.MergeDirection(o), o == 1) << o;
}

TEST_F(DragTest, SmoothDragSettlesByOnePixelEitherSide) {
    TestItem& item = Held();
    item.smooth = true;
    CellStep step;
    // With the target at (10, 0), x climbs by one per call and reaches 10 on the tenth. y starts
    // at its target and so alternates -1, 0, -1, 0; after an even number of calls it is back at 0.
    for (int i = 0; i < 10; ++i) item.UpdateDrag(Cx(10), Cy(0), step);
    EXPECT_EQ(item.Motion().dragX, 10);
    EXPECT_EQ(item.Motion().dragY, 0) << "y steps to -1 and back to 0 every other tick";
    item.UpdateDrag(Cx(10), Cy(0), step);
    EXPECT_EQ(item.Motion().dragX, 9) << "at the target it steps below it";
    item.UpdateDrag(Cx(10), Cy(0), step);
    EXPECT_EQ(item.Motion().dragX, 10) << "and back";
}

TEST_F(DragTest, StartAndReleaseMoveBetweenTheDrawLayers) {
    TestItem& item = Held();
    EXPECT_TRUE(item.dragged);
    EXPECT_EQ(item.GetLayer(), GameItem::kDragLayer);
    CellStep step;
    item.UpdateDrag(Cx(0), Cy(40), step);
    EXPECT_EQ(item.DrawnY(), item.GetY() + 40);
    // The first 40 is the drag offset, the second is half of the 80 px square.
    EXPECT_EQ(item.CenterY(), item.GetY() + 40 + 40);
    const KrPoint released = item.ReleaseDrag();
    EXPECT_EQ(released, (KrPoint{0, 40}));
    EXPECT_FALSE(item.dragged);
    EXPECT_EQ(item.GetLayer(), GridSprite::kGridLayer);
}

TEST_F(DragTest, ReleasedItemSpringsBackOverThirtyTicks) {
    TestItem& item = Held();
    CellStep step;
    item.UpdateDrag(Cx(40), Cy(0), step);
    item.ReleaseDrag();
    item.Update();
    // With 30 of 30 ticks left the factor is 1 - sqrt(0) = 1. The second tick gives 40 * (1 -
    // sqrt(1/30)) = 32.7, cut to 32.
    EXPECT_EQ(item.Motion().dragX, 40) << "the first step keeps the start";
    int previous = 40;
    for (int tick = 2; tick <= 30; ++tick) {
        item.Update();
        EXPECT_LE(item.Motion().dragX, previous) << tick;
        previous = item.Motion().dragX;
    }
    // The last computed factor is 1 - sqrt(29/30), about 0.017, so the spring does not aim at
    // exactly zero. From 40 px this gives 0.67, cut to 0; a start of 60 px would end at 1.
    EXPECT_LE(std::abs(item.Motion().dragX), 1);
    EXPECT_EQ(item.Motion().springTicks, 0);
    const int rest = item.Motion().dragX;
    item.Update();
    EXPECT_EQ(item.Motion().dragX, rest) << "the remainder is left as it is";
}

TEST_F(DragTest, ShovePushesOutwardForFifteenTicksThenSpringsBack) {
    TestItem& item = Put(3, 2);
    item.StartShove(1, 0, 5);  // one column right of the absorber, size class 5
    // 1 * 15 + 3 * (5 - 4) = 18 across, and 0 * 15 + 3 = 3 down.
    EXPECT_EQ(item.Motion().shoveTargetX, 18);
    EXPECT_EQ(item.Motion().shoveTargetY, 3);
    EXPECT_EQ(item.Motion().shoveWord, 30);
    item.Update();  // t = 14
    EXPECT_EQ(item.Motion().shoveX, static_cast<int>(std::sqrt(1 - 14.0 / 15) * 18));
    for (int i = 0; i < 13; ++i) item.Update();  // t = 1
    EXPECT_EQ(item.Motion().shoveX, static_cast<int>(std::sqrt(1 - 1.0 / 15) * 18));
    EXPECT_EQ(item.DrawnX(), item.GetX() + item.Motion().shoveX);
    // SpringStep runs later in this same Update and uses up the first of its 30 ticks at full
    // offset, which is why dragX still reads 18. Of the 30 updates below, 29 move the spring and
    // the last one is idle.
    item.Update();  // t = 0: handed to the spring
    EXPECT_EQ(item.Motion().shoveX, 0);
    EXPECT_EQ(item.Motion().dragX, 18);
    EXPECT_EQ(item.Motion().springStartX, 18);
    for (int i = 0; i < 30; ++i) item.Update();
    EXPECT_LE(std::abs(item.Motion().dragX), 1);
    EXPECT_EQ(item.Motion().shoveTicks, 0);
}

TEST_F(DragTest, ChainedDragPullsThePointerOntoTheCellForTwoTicks) {
    TestItem& item = Put(2, 2);
    Put(3, 2);
    item.StartDrag(true);
    CellStep step;
    EXPECT_FALSE(item.UpdateDrag(Cx(60), Cy(0), step)) << "no pull while the warp runs";
    EXPECT_EQ(item.Motion().dragX, 0);
    // The countdown starts at 2, so the first two updates warp the pointer and the third must not.
    item.Update();
    item.Update();
    item.Update();
    ASSERT_EQ(playing.warps.size(), 2u);
    EXPECT_EQ(playing.warps[0], (KrPoint{Cx(0), Cy(0)}));
    EXPECT_EQ(playing.warps[1], (KrPoint{Cx(0), Cy(0)}));
    EXPECT_TRUE(item.UpdateDrag(Cx(60), Cy(0), step));
}

// The move a committed pull asks for goes through the grid, which never
// leaves two items in one cell: onto a live item it is refused, onto a
// free cell it moves.
TEST_F(DragTest, CommittedPullNeverLeavesTwoItemsInOneCell) {
    TestItem& item = Held();
    CellStep step;
    // The pull only reports a step. The item's column and row stay (2, 2) until MoveItem accepts
    // the move.
    ASSERT_TRUE(item.UpdateDrag(Cx(60), Cy(0), step));
    item.ReleaseDrag();
    EXPECT_FALSE(Grid().MoveItem(item, std::nullopt, item.column + step.dx, item.row + step.dy));
    EXPECT_EQ(Grid().GetCell(2, 2), &item);
    EXPECT_TRUE(Grid().RebuildCells());
    Grid().GetCell(3, 2)->dead = true;
    Grid().Update();
    EXPECT_TRUE(Grid().MoveItem(item, std::nullopt, 3, 2));
    EXPECT_EQ(Grid().GetCell(3, 2), &item);
    EXPECT_EQ(Grid().GetCell(2, 2), nullptr);
    EXPECT_TRUE(Grid().RebuildCells());
}

TEST_F(DragTest, ShoveNeverMovesAnItemOutOfItsCell) {
    TestItem& item = Put(3, 2);
    item.StartShove(1, 1, 6);
    // 60 ticks outlast the whole motion: 15 for the shove, the last of which is also the first of
    // the spring's 30, makes 44.
    for (int i = 0; i < 60; ++i) {
        Grid().Update();
        EXPECT_EQ(Grid().GetCell(3, 2), &item);
    }
    EXPECT_EQ(Grid().CountInColumn(3), 1);
}

}  // namespace
