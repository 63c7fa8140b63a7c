/*
 * Drives a board through placing, falling, merging, leaving and deletion, and checks the cell
 * table and the owning item list against each other. Items go in through the fixture's Put or
 * through PlaceItem and DropIntoColumn; the references and raw pointers a test keeps only watch
 * them, since the grid owns what it lists. ApplyGravity changes rows and cells at once, the
 * sprites follow at 8 px per Update, and a dead item is deleted at the start of the next Update.
 * The pixel figures rest on the fixture's board: origin (217, 68), squares of 80 px and a tuzzle
 * limit of 15.
 */
#include "game/pieces/cauldra_grid.h"

#include <gtest/gtest.h>

#include "game/pieces/testing/pieces_fixture.h"

namespace {

using pieces_testing::PiecesTest;

class CauldraGridTest : public PiecesTest {};

// Counts deletions of the items that carry it.
struct Tracked : TestItem {
    // The counter belongs to the test and is written from the destructor, so it must outlive the
    // item. The tests that use this run Update until the grid has deleted the item, while the
    // counter is still in scope.
    explicit Tracked(int* deleted) : deleted_(deleted) {}
    ~Tracked() override { ++*deleted_; }
    int* deleted_;
};

TEST_F(CauldraGridTest, ColumnTopIsTheLowestFreeRowAboveTheFirstLiveItem) {
    EXPECT_EQ(Grid().ColumnTop(2), 5);
    // With rows 3 to 5 taken, the first live item from the top is in row 3, so the answer is 3 - 1
    // = 2.
    Put(2, 3), Put(2, 4), Put(2, 5);
    EXPECT_EQ(Grid().ColumnTop(2), 2);
    Put(3, 0);
    // An item in row 0 gives 0 - 1 = -1, the same answer as a column off the board, so a caller
    // needs only one test for "no room".
    EXPECT_EQ(Grid().ColumnTop(3), -1);
    EXPECT_EQ(Grid().ColumnTop(-1), -1);
    EXPECT_EQ(Grid().ColumnTop(6), -1);
    // A dead or inactive item leaves its row free at once.
    Grid().GetCell(2, 3)->dead = true;
    // Row 3 is now dead, so the first live item is the one in row 4 and the answer is 4 - 1 = 3.
    // Making row 4 inactive as well moves it on to row 5 and gives 4.
    EXPECT_EQ(Grid().ColumnTop(2), 3);
    Grid().GetCell(2, 4)->inactive = true;
    EXPECT_EQ(Grid().ColumnTop(2), 4);
}

TEST_F(CauldraGridTest, GravityPacksEachColumnDownwardsInOnePass) {
    TestItem& upper = Put(1, 1);
    TestItem& lower = Put(1, 3);
    TestItem& resting = Put(4, 5);
    TestItem& onDead = Put(4, 2);
    Put(4, 4).dead = true;
    Put(4, 3).inactive = true;
    // In column 1 the item from row 3 goes to row 5 and the one from row 1 stacks on it in row 4,
    // keeping their order. In column 4 row 5 is taken by a live item, so the item from row 2
    // passes the inactive and dead cells and stops in row 4.
    Grid().ApplyGravity();
    EXPECT_EQ(upper.row, 4);
    EXPECT_EQ(lower.row, 5);
    EXPECT_EQ(Grid().GetCell(1, 4), &upper);
    EXPECT_EQ(Grid().GetCell(1, 5), &lower);
    EXPECT_EQ(Grid().GetCell(1, 1), nullptr);
    EXPECT_EQ(resting.row, 5);
    // Dead and inactive cells count as empty.
    EXPECT_EQ(onDead.row, 4);
    EXPECT_EQ(Grid().GetCell(4, 4), &onDead);
    // Only the cells changed; the sprites fall there in the update.
    EXPECT_EQ(upper.GetY(), 68 + 80);
}

TEST_F(CauldraGridTest, BottomItemThatMayLeaveFallsOutAndIsRemoved) {
    int deleted = 0;
    // The raw pointer is kept for watching only; PlaceItem takes ownership through the unique_ptr
    // made from it.
    auto* leaver = new Tracked(&deleted);
    leaver->leavesBottom = true;
    Grid().PlaceItem(std::unique_ptr<GameItem>(leaver), GridCell{0, 5});
    TestItem& stays = Put(1, 5);
    Grid().ApplyGravity();
    EXPECT_EQ(leaver->row, GridSprite::kLeavingRow);
    EXPECT_TRUE(leaver->leaving);
    // Reads the table directly, because GetCell also returns null for a dead or inactive item and
    // so could not prove that the entry itself was emptied.
    EXPECT_EQ(Grid().cells[CauldraGrid::CellIndex({0, 5})], nullptr);
    EXPECT_EQ(stays.row, 5);
    EXPECT_TRUE(Grid().Contains(*leaver));

    const int startY = leaver->GetY();
    // The leaving row is far below the board: 20 x 80 + 68 = 1668, well past kOffScreenY, so
    // landing there gets the item removed.
    const int target = 20 * 80 + 68;
    int ticks = 0;
    // The limit of 1000 ticks ends the loop if the item is not removed, so a failure shows up in
    // the checks below and not as a hang.
    while (Grid().Contains(*leaver) && ticks < 1000) {
        const int before = leaver->GetY();
        Grid().Update();
        ++ticks;
        // Membership is tested before the dead flag is read, because the last Update has already
        // deleted the item. The landing tick is left out too, as its step may be shorter than 8
        // px.
        if (Grid().Contains(*leaver) && !leaver->dead) {
            EXPECT_EQ(leaver->GetY(), before + 8);
        }
    }
    EXPECT_EQ(deleted, 1);
    // It fell 8 px a tick to its row-20 pixel, was marked dead there and went at the next update.
    EXPECT_EQ(ticks, (target - startY + 7) / 8 + 1);
}

TEST_F(CauldraGridTest, DeadItemIsSkippedAtOnceAndDeletedAtTheNextUpdate) {
    int deleted = 0;
    auto* doomed = new Tracked(&deleted);
    Grid().PlaceItem(std::unique_ptr<GameItem>(doomed), GridCell{2, 5});
    Put(3, 5);
    doomed->dead = true;
    // The cell entry stays until the update...
    EXPECT_EQ(Grid().cells[CauldraGrid::CellIndex({2, 5})], doomed);
    // ...but every look-up, count and merge test skips it at once.
    EXPECT_EQ(Grid().GetCell(2, 5), nullptr);
    EXPECT_EQ(Grid().CountInRow(5), 1);
    EXPECT_EQ(Grid().CountItemsOfKind(PieceType::Tuzzle), 1);
    EXPECT_EQ(Grid().CountEmptyCells(), 35);
    EXPECT_FALSE(Grid().CellHasMerge({3, 5}));
    EXPECT_FALSE(Grid().AnyMergePossible());
    EXPECT_EQ(deleted, 0);
    // The item had no tick of its own before it died, and the deletion comes ahead of the ticks in
    // Update.
    EXPECT_EQ(doomed->updates, 0);

    Grid().Update();
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(Grid().cells[CauldraGrid::CellIndex({2, 5})], nullptr);
    EXPECT_EQ(Grid().items.size(), 1u);
}

TEST_F(CauldraGridTest, CountsFollowTheirOwnRules) {
    TestItem& sleeping = Put(0, 5);
    sleeping.inactive = true;
    Put(0, 4);
    Put(1, 5, PieceType::Coin);
    TestItem& gone = Put(2, 5, PieceType::Coin);
    // Leaving takes the coin out of its cell but not off the list, so counts by kind still see it
    // while counts by row, column or free cell do not.
    gone.LeaveGrid(Grid());
    EXPECT_EQ(Grid().CountItemsOfKind(PieceType::Tuzzle), 2) << "an inactive tuzzle counts";
    EXPECT_EQ(Grid().CountInColumn(0), 1) << "an inactive tuzzle does not";
    EXPECT_EQ(Grid().CountItemsOfKind(PieceType::Coin), 2) << "a leaving coin counts";
    EXPECT_EQ(Grid().CountInRow(5), 1);
    EXPECT_EQ(Grid().CountInRow(6), 0);
    EXPECT_EQ(Grid().CountInColumn(-1), 0);
    // Only the tuzzle in (0, 4) and the coin in (1, 5) occupy cells here: 36 - 2 = 34.
    EXPECT_EQ(Grid().CountEmptyCells(), 34);
    EXPECT_TRUE(Grid().HasEmptyCell());
    EXPECT_EQ(Grid().CountLeaving(&GameSprite::IsCoin), 1);
    EXPECT_EQ(Grid().CountLeaving(&GameSprite::IsTuzzle), 0);
}

TEST_F(CauldraGridTest, FullBoardHasNoEmptyCell) {
    for (int c = 0; c < 6; ++c)
        for (int r = 0; r < 6; ++r) Put(c, r);
    EXPECT_EQ(Grid().CountEmptyCells(), 0);
    EXPECT_FALSE(Grid().HasEmptyCell());
    // ColumnTop gives -1 here, which PlaceItem refuses as a row off the board; the new item is
    // deleted and the list stays at 36.
    EXPECT_EQ(Grid().DropIntoColumn(0, NewItem()), nullptr) << "a full column takes nothing";
    EXPECT_EQ(Grid().items.size(), 36u);
}

struct AdjacencyCase {
    GridCell a, b;
    bool diagonalsAllowed;
    bool mergeable;
};

class MergeAdjacency : public CauldraGridTest, public ::testing::WithParamInterface<AdjacencyCase> {};

// Each pair is asked in both directions, since either item may be the one picked up. The cases
// cover a diagonal with the switch off and on, straight neighbours that merge with either setting,
// and a gap of two cells that blocks a merge even with diagonals allowed.
TEST_P(MergeAdjacency, FollowsTheNeighbourAndDiagonalRules) {
    const AdjacencyCase& k = GetParam();
    Grid().allow_diagonal_merges = k.diagonalsAllowed;
    TestItem& a = Put(k.a.column, k.a.row);
    TestItem& b = Put(k.b.column, k.b.row);
    EXPECT_EQ(a.CanMergeWith(&b), k.mergeable);
    EXPECT_EQ(b.CanMergeWith(&a), k.mergeable);
    EXPECT_EQ(Grid().CellHasMerge(k.a), k.mergeable);
    EXPECT_EQ(Grid().AnyMergePossible(), k.mergeable);
    b.inactive = true;
    EXPECT_FALSE(a.CanMergeWith(&b)) << "an inactive partner never merges";
    b.inactive = false;
    b.dead = true;
    EXPECT_FALSE(a.CanMergeWith(&b)) << "a dead partner never merges";
    EXPECT_FALSE(a.CanMergeWith(nullptr));
}

INSTANTIATE_TEST_SUITE_P(Cases, MergeAdjacency,
                         ::testing::Values(AdjacencyCase{{2, 2}, {3, 3}, false, false},
                                           AdjacencyCase{{2, 2}, {3, 3}, true, true},
                                           AdjacencyCase{{2, 2}, {2, 3}, false, true},
                                           AdjacencyCase{{2, 2}, {2, 3}, true, true},
                                           AdjacencyCase{{2, 2}, {1, 2}, false, true},
                                           AdjacencyCase{{2, 2}, {2, 4}, true, false},
                                           AdjacencyCase{{2, 2}, {4, 2}, true, false},
                                           AdjacencyCase{{0, 0}, {1, 1}, true, true}));

TEST_F(CauldraGridTest, CellHasMergeAsksTheNeighbourAboutTheCellsItem) {
    Put(2, 2, PieceType::Tuzzle, kRed);
    Put(3, 2, PieceType::Tuzzle, kBlue);
    Put(2, 4, PieceType::Tuzzle, kRed);
    // The right neighbour has another colour and the matching tuzzle is two rows down, so neither
    // offers a merge. The red one added at (1, 1) touches (2, 2) only at a corner, so the result
    // then depends on the fixture allowing diagonal merges.
    EXPECT_FALSE(Grid().CellHasMerge({2, 2}));
    EXPECT_FALSE(Grid().AnyMergePossible());
    Put(1, 1, PieceType::Tuzzle, kRed);
    EXPECT_TRUE(Grid().CellHasMerge({2, 2}));
    EXPECT_TRUE(Grid().AnyMergePossible());
    EXPECT_FALSE(Grid().CellHasMerge({0, 0})) << "an empty cell has no merge";
    EXPECT_FALSE(Grid().CellHasMerge({9, 0}));
}

TEST_F(CauldraGridTest, DroppedItemStartsAboveTheBoardFallsAndLandsOnItsRow) {
    Put(3, 5);
    auto* dropped = static_cast<TestItem*>(Grid().DropIntoColumn(3, NewItem()));
    ASSERT_NE(dropped, nullptr);
    EXPECT_EQ(dropped->row, 4);
    EXPECT_EQ(dropped->GetX(), 217 + 3 * 80);
    // The cell is claimed at once in row 4 while the sprite starts at 68 - 80 = -12, one square
    // above the board.
    EXPECT_EQ(dropped->GetY(), 68 - 80);
    EXPECT_EQ(Grid().GetCell(3, 4), dropped);
    int ticks = 0;
    while (dropped->landings == 0 && ticks < 100) {
        // Before the first update the item need not count as moving yet, as its fall starts in
        // Update; the first pass is therefore exempt.
        EXPECT_TRUE(Grid().AnyItemMoving() || ticks == 0);
        Grid().Update();
        ++ticks;
    }
    // The fall runs from -12 to 388, which is 400 px or 50 ticks of 8 px.
    EXPECT_EQ(ticks, (4 * 80 + 80 + 7) / 8);
    EXPECT_EQ(dropped->fallsStarted, 1);
    EXPECT_EQ(dropped->GetY(), 68 + 4 * 80) << "snapped to its row";
    EXPECT_FALSE(dropped->falling);
    EXPECT_FALSE(Grid().AnyItemMoving());
}

TEST_F(CauldraGridTest, LandingSnapsToTheRowWhenTheFallOvershoots) {
    Grid().grid_y_origin = 70;  // rows no longer on the 8 px steps from the drop point
    GameItem* item = Grid().PlaceItem(NewItem(), GridCell{0, 5}, GridCell{0, 0});
    // From 3 the target of 470 is 467 px away, not a multiple of 8: the 59th step would reach 475,
    // so the landing must pull the sprite back to 470. The remaining updates show that it then
    // rests there.
    item->SetPos(item->GetX(), 3);
    for (int i = 0; i < 100; ++i) Grid().Update();
    EXPECT_EQ(item->GetY(), 70 + 5 * 80);
}

TEST_F(CauldraGridTest, DraggedItemsDoNotFall) {
    // The cell is in row 5 but the sprite is shown at row 0, so without the drag the next Update
    // would make it fall.
    GameItem* item = Grid().PlaceItem(NewItem(), GridCell{0, 5}, GridCell{0, 0});
    item->StartDrag(false);
    const int y = item->GetY();
    Grid().Update();
    EXPECT_EQ(item->GetY(), y);
}

TEST_F(CauldraGridTest, PlacingNeverPutsTwoItemsInOneCell) {
    TestItem& first = Put(2, 2);
    EXPECT_EQ(Grid().PlaceItem(NewItem(), GridCell{2, 2}), nullptr);
    EXPECT_EQ(Grid().GetCell(2, 2), &first);
    EXPECT_EQ(Grid().PlaceItem(NewItem(), GridCell{6, 0}), nullptr);
    EXPECT_EQ(Grid().PlaceItem(NewItem(), GridCell{0, -1}), nullptr);
    // Refused items were deleted and not listed, so only the first one remains.
    EXPECT_EQ(Grid().items.size(), 1u);
    // A dead occupant gives way.
    first.dead = true;
    GameItem* second = Grid().PlaceItem(NewItem(), GridCell{2, 2});
    EXPECT_EQ(Grid().GetCell(2, 2), second);
}

TEST_F(CauldraGridTest, MoveItemIsRefusedOntoAnotherLiveItem) {
    TestItem& mover = Put(1, 1);
    TestItem& occupant = Put(2, 1);
    EXPECT_FALSE(Grid().MoveItem(mover, std::nullopt, 2, 1));
    EXPECT_EQ(Grid().GetCell(1, 1), &mover);
    EXPECT_EQ(Grid().GetCell(2, 1), &occupant);
    EXPECT_EQ(mover.column, 1);

    EXPECT_TRUE(Grid().MoveItem(mover, std::nullopt, 1, 2));
    EXPECT_EQ(Grid().GetCell(1, 1), nullptr);
    EXPECT_EQ(Grid().GetCell(1, 2), &mover);
    EXPECT_EQ(mover.GetY(), 68 + 2 * 80);

    occupant.dead = true;
    // The dead occupant no longer blocks the cell. The item stands in (2, 1) but is drawn at the
    // display cell, so its x is 217 and not 217 + 160.
    EXPECT_TRUE(Grid().MoveItem(mover, GridCell{0, 0}, 2, 1));
    EXPECT_EQ(Grid().GetCell(2, 1), &mover);
    EXPECT_EQ(mover.GetX(), 217) << "shown at the display cell";
}

TEST_F(CauldraGridTest, MoveItemOnlyFillsTheNewCellWhenTheItemStoodInItsOldOne) {
    TestItem& item = Put(0, 0);
    item.LeaveGrid(Grid());
    EXPECT_TRUE(Grid().MoveItem(item, std::nullopt, 3, 3));
    EXPECT_EQ(item.column, 3);
    // A leaving item is still live for look-ups, so null here means that the cell entry was not
    // filled, although the item's own column did change.
    EXPECT_EQ(Grid().GetCell(3, 3), nullptr);
}

TEST_F(CauldraGridTest, RemoveItemHandsTheItemOver) {
    TestItem& item = Put(4, 4);
    std::unique_ptr<GameItem> taken = Grid().RemoveItem(item);
    EXPECT_EQ(taken.get(), &item);
    EXPECT_EQ(Grid().GetCell(4, 4), nullptr);
    EXPECT_TRUE(Grid().items.empty());
    // The second call is valid because taken still keeps the item alive; it is just no longer
    // listed.
    EXPECT_EQ(Grid().RemoveItem(item), nullptr);
}

TEST_F(CauldraGridTest, GeometryAndPixelConversions) {
    EXPECT_EQ(Grid().board, (KrRect{217, 68, 217 + 480, 68 + 480}));
    EXPECT_EQ(Grid().CellToPixel({2, 3}), (KrPoint{217 + 160, 68 + 240}));
    // (376 - 217) / 80 = 159 / 80 gives column 1, one pixel short of column 2, while 240 / 80
    // gives exactly row 3.
    EXPECT_EQ(Grid().PixelToCell(217 + 159, 68 + 240), (GridCell{1, 3}));
    Put(0, 0);

    CauldraGrid zero;
    // Only one of the three needed values is set; the y origin and square size stay 0, so the
    // board rectangle is not built and no pixel can be divided into cells.
    zero.grid_x_origin = 10;
    zero.ApplyGeometry();
    EXPECT_TRUE(zero.board.IsEmpty()) << "keys read as 0 leave it alone";
    EXPECT_EQ(zero.PixelToCell(5, 5), (GridCell{-1, -1}));

    Grid().grid_x_origin = 100;
    Grid().ApplyGeometry();
    EXPECT_EQ(Grid().board.left, 100);
    EXPECT_TRUE(Grid().items.empty()) << "new geometry empties the board";
}

TEST_F(CauldraGridTest, EdgeLookUpsAnswerOnlyTuzzles) {
    TestItem& left = Put(0, 2);
    Put(5, 2, PieceType::Coin);
    TestItem& top = Put(3, 0);
    TestItem& bottom = Put(3, 5);
    EXPECT_EQ(Grid().TuzzleInLeftColumn(2), &left);
    EXPECT_EQ(Grid().TuzzleInRightColumn(2), nullptr);
    EXPECT_EQ(Grid().TuzzleInTopRow(3), &top);
    EXPECT_EQ(Grid().TuzzleInBottomRow(3), &bottom);
    EXPECT_EQ(Grid().TuzzleInBottomRow(7), nullptr);
}

TEST_F(CauldraGridTest, FindFullTuzzleNeedsALiveTuzzleAtTheLimit) {
    TestItem& coin = Put(0, 5, PieceType::Coin);
    coin.amount = 20;
    // The coin's 20 is past the limit but its type rules it out, and 14 is one short of 15. The
    // third item reaches 15 exactly, and counts only once it is active.
    TestItem& almost = Put(1, 5);
    almost.amount = 14;
    EXPECT_EQ(Grid().FindFullTuzzle(), nullptr);
    TestItem& full = Put(2, 5);
    full.amount = 15;
    full.inactive = true;
    EXPECT_EQ(Grid().FindFullTuzzle(), nullptr);
    full.inactive = false;
    EXPECT_EQ(Grid().FindFullTuzzle(), &full);
}

TEST_F(CauldraGridTest, UpdateReportsBusyItemsAndActorsAct) {
    TestItem& a = Put(0, 5);
    TestItem& b = Put(1, 5);
    EXPECT_FALSE(Grid().Update());
    b.busy = true;
    EXPECT_TRUE(Grid().Update());
    EXPECT_EQ(a.updates, 2);
    EXPECT_FALSE(Grid().AnyItemWantsToAct());
    a.wantsToAct = true;
    EXPECT_TRUE(Grid().AnyItemWantsToAct());
    Grid().RunItemActions();
    EXPECT_EQ(a.acts, 1);
    // The second item did not ask to act but is called as well: RunItemActions does not filter by
    // that wish.
    EXPECT_EQ(b.acts, 1);
}

TEST_F(CauldraGridTest, ReleaseAllItemsSendsEveryLiveItemOut) {
    TestItem& a = Put(0, 5);
    TestItem& b = Put(1, 5);
    b.dead = true;
    Grid().ReleaseAllItems();
    EXPECT_TRUE(a.leaving);
    EXPECT_FALSE(b.leaving);
    // The first item's cell was emptied when it left; the dead one keeps its entry but counts as
    // free, which makes 36.
    EXPECT_EQ(Grid().CountEmptyCells(), 36);
}

// An item that hands itself over when it leaves (as a rockon that becomes a stacker).
struct HandsOver : TestItem {
    explicit HandsOver(std::vector<std::unique_ptr<GameItem>>* taken) : taken_(taken) {}
    // Moving the returned pointer into the vector keeps the object alive while its own method is
    // still running. The call also shortens the grid's list in the middle of ReleaseAllItems, so
    // that loop must cope with items vanishing under it.
    void LeaveGrid(CauldraGrid& grid) override { taken_->push_back(grid.RemoveItem(*this)); }
    std::vector<std::unique_ptr<GameItem>>* taken_;
};

TEST_F(CauldraGridTest, ItemsMayHandThemselvesOverWhileTheBoardIsReleased) {
    std::vector<std::unique_ptr<GameItem>> taken;
    for (int c = 0; c < 6; ++c) {
        // Alternating the two kinds exposes a skipped neighbour: a plain index walk would remove
        // item 0, let item 1 slide into its place and go on to index 1, leaving that neighbour on
        // the board.
        if (c % 2 == 0) Grid().PlaceItem(std::make_unique<HandsOver>(&taken), GridCell{c, 5});
        else Put(c, 5);
    }
    Grid().ReleaseAllItems();
    EXPECT_EQ(taken.size(), 3u);
    EXPECT_EQ(Grid().items.size(), 3u);
    for (const auto& item : Grid().items) EXPECT_TRUE(item->leaving);
    EXPECT_EQ(Grid().CountEmptyCells(), 36);
}

TEST_F(CauldraGridTest, KindWideCallsReachOnlyTheirKind) {
    TestItem& tuzzle = Put(0, 5);
    TestItem& rockon = Put(1, 5, PieceType::RockonGlutton);
    Grid().ClearTuzzleFlagsAfterMove();
    Grid().ClearTuzzleFlagsAfterSettle();
    Grid().ReleaseHeldItems();
    Grid().DismissRockonBalloons();
    EXPECT_EQ(tuzzle.moveFlagClears, 1);
    EXPECT_EQ(tuzzle.settleFlagClears, 1);
    EXPECT_EQ(tuzzle.releases + tuzzle.dismissals, 0);
    EXPECT_EQ(rockon.releases, 1);
    EXPECT_EQ(rockon.dismissals, 1);
    EXPECT_EQ(rockon.moveFlagClears + rockon.settleFlagClears, 0);
}

TEST_F(CauldraGridTest, ClearDeletesEverything) {
    Put(0, 5), Put(1, 5);
    Grid().Clear();
    EXPECT_TRUE(Grid().items.empty());
    EXPECT_EQ(Grid().CountEmptyCells(), 36);
}

TEST_F(CauldraGridTest, CurrentGridIsTheTutorialsOnlyInTheTutorialState) {
    CauldraGrid tutorial;
    Pieces::SetTutorialGrid(&tutorial);
    // The source captures this variable by reference, so changing it to 7 below switches the grid
    // without registering anything again.
    int state = 3;
    Pieces::SetStateIndexSource([&] { return state; });
    EXPECT_EQ(&Pieces::CurrentGrid(), &Grid());
    state = 7;
    EXPECT_EQ(&Pieces::CurrentGrid(), &tutorial);
    // The state is still 7 here, so with no tutorial grid set the main grid is the fallback.
    Pieces::SetTutorialGrid(nullptr);
    EXPECT_EQ(&Pieces::CurrentGrid(), &Grid());
}

TEST(PieceCodes, LettersAndOctants) {
    EXPECT_EQ(PuzzleCode::ColourFromLetter("R"), kRainbow);
    EXPECT_EQ(PuzzleCode::ColourFromLetter("r"), kRed);
    EXPECT_EQ(PuzzleCode::ColourFromLetter("p"), kPink);
    EXPECT_EQ(PuzzleCode::ColourFromLetter("x"), kNoColour);
    EXPECT_EQ(PuzzleCode::ColourFromLetter(""), kNoColour);
    EXPECT_EQ(PuzzleCode::ItemFromLetter("G"), DropKind::RockonGlutton);
    EXPECT_EQ(PuzzleCode::ItemFromLetter("g"), DropKind::RockonGrunt);
    EXPECT_EQ(PuzzleCode::ItemFromLetter("e"), DropKind::ExplodingTuzzle);
    EXPECT_EQ(PuzzleCode::ItemFromLetter("S"), DropKind::Nothing);
    // The steps go round in 45-degree turns from (1, 0). Octants outside 0 to 7 give the step of
    // octant 0 and do not wrap: wrapping -1 to 7 would give (1, -1).
    const CellStep steps[] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    for (int o = 0; o < 8; ++o) EXPECT_EQ(OctantToDelta(o), steps[o]) << o;
    EXPECT_EQ(OctantToDelta(8), (CellStep{1, 0}));
    EXPECT_EQ(OctantToDelta(-1), (CellStep{1, 0}));
    // The larger bound may come first, and a value equal to a bound counts as inside.
    EXPECT_TRUE(IsBetween(5, 3, 1));
    EXPECT_TRUE(IsBetween(1, 1, 5));
    EXPECT_FALSE(IsBetween(1, 6, 5));
}

}  // namespace
