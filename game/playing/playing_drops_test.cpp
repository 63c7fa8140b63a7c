// The drop queue on the in-game screen of the real application: puzzle
// refills, the feeder on the level timer, the merge guarantee and the board
// carried over to the next level.

#include <gtest/gtest.h>

#include "game/pieces/tuzzle.h"
#include "game/playing/drop_pieces.h"
#include "game/playing/playing.h"
#include "game/testing/game_harness.h"
#include "platform/random.h"

namespace {

using game_testing::GameTest;

// Works on the application's in-game screen without starting a level, so SetUp gives the board its
// geometry and merge rules itself. Tests fill in the game type, queue and counters they need and
// call the drop methods directly.
class PlayingDropsTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        playing_ = static_cast<Playing*>(App().GetState(kPlayingState));
        ASSERT_NE(playing_, nullptr);
        const TuzzlesBase::GridParams& params = App().m_GridParams;
        Board().grid_x_origin = params.gridXOrigin;
        Board().grid_y_origin = params.gridYOrigin;
        Board().square_size = params.squareSize;
        Board().tuzzle_merges = params.tuzzleMerges;
        Board().allow_diagonal_merges = params.allowDiagonalMerges;
        Board().ApplyGeometry();
        P().ResetLevelCounters();
        P().m_SavedStates.clear();
        P().playSubstate = Playing::kPlaying;
        P().levelColours = {0, 1, 2, 3};
    }
    void TearDown() override {
        Board().Clear();
        // The grid lives as long as the game: a test that changes its rules
        // puts them back for the tests after it.
        Board().allow_diagonal_merges = App().m_GridParams.allowDiagonalMerges;
        P().ResetLevelCounters();
        P().m_SavedStates.clear();
        P().dropQueue.clear();
        P().gameType = PlayingBase::kNoGame;
        App().m_Game.Reset();
        Game().StartAtTitle();
    }
    Playing& P() { return *playing_; }
    CauldraGrid& Board() { return playing_->grid; }
    // Feeder updates, 10 ms of the clock apart, until the board is full.
    int Feed() {
        // Returns the number of updates made, 0 if no drops are pending. The limit of 500 ends the
        // loop when the feeder never finishes.
        int steps = 0;
        P().levelTimers[Playing::kDropTimer].Restart();
        while (P().m_DropsPending && steps < 500) {
            Game().AdvanceClock(10);
            P().UpdateDrops();
            ++steps;
        }
        return steps;
    }

    Playing* playing_ = nullptr;
};

// One tuzzle on 36 cells leaves 35 to fill, and the count goes from 4 to 39.
TEST_F(PlayingDropsTest, PuzzleRefillIsCoins) {
    P().gameType = kPuzzleGame;
    Board().PlaceItem(std::make_unique<Tuzzle>(kRed, 0), GridCell{0, 5});
    P().m_DropCount = 4;
    P().GenerateDrops(false);
    EXPECT_EQ(P().dropQueue, std::vector<Drop>(35, MakeDrop(DropKind::Coin)));
    EXPECT_EQ(P().m_DropCount, 39);
    EXPECT_TRUE(P().m_DropsPending);
    P().GenerateDrops(true);  // the first fill is not counted
    EXPECT_EQ(P().m_DropCount, 39);
}

TEST_F(PlayingDropsTest, FeederFillsTheBoardOneDropPerTenMilliseconds) {
    platform::SeedRandom(2);
    P().gameType = kArcadeGame;
    P().m_DropsPending = true;
    P().levelTimers[Playing::kDropTimer].Restart();
    // After 9 ms the feeder still waits; one more makes exactly 10, which is enough. The queue is
    // empty here, so the feeder has to find its own pieces.
    Game().AdvanceClock(9);
    P().UpdateDrops();
    EXPECT_EQ(Board().CountEmptyCells(), 36);
    Game().AdvanceClock(1);
    P().UpdateDrops();
    EXPECT_EQ(Board().CountEmptyCells(), 35);
    EXPECT_EQ(P().m_DropColumn, 1);
    Feed();
    EXPECT_FALSE(Board().HasEmptyCell());
    EXPECT_FALSE(P().m_DropsPending);
    for (GameItem* item : Board().cells) ASSERT_TRUE(IsPlainTuzzle(item));
}

// With the game over UpdateDrops returns before it looks at the timer and leaves m_DropsPending
// set, so Feed runs to its limit.
TEST_F(PlayingDropsTest, FeederStandsStillAfterTheGameIsOver) {
    P().gameType = kArcadeGame;
    P().m_DropsPending = true;
    App().m_Game.gameOver = true;
    Feed();
    EXPECT_EQ(Board().CountEmptyCells(), 36);
}

TEST_F(PlayingDropsTest, ArcadeBoardWithoutAMergeGetsOne) {
    platform::SeedRandom(8);
    P().gameType = kArcadeGame;
    P().levelColours = {kRed};
    // Rows 2 to 5 a checkerboard of green and blue, a yellow tuzzle at
    // (3, 1) under the only free cell (3, 0), clock bonuses elsewhere above:
    // no merge, and the level drops only red.
    Board().allow_diagonal_merges = false;
    // Cells whose column and row add up to an even number are green, so (0,2) and (1,3) match on
    // the diagonal. That is why diagonal merges are turned off for this board.
    for (int c = 0; c < 6; ++c)
        for (int r = 0; r < 6; ++r) {
            const GridCell cell{c, r};
            if (c == 3 && r == 0) continue;
            if (c == 3 && r == 1)
                Board().PlaceItem(std::make_unique<Tuzzle>(kYellow, 0), cell);
            else if (r >= 2)
                Board().PlaceItem(std::make_unique<Tuzzle>((c + r) % 2 == 0 ? kGreen : kBlue, 0), cell);
            else
                Board().PlaceItem(MakePieceOfKind(DropKind::ClockBonus - 1), cell);
        }
    // If the board already had a merge, the yellow drop below would prove nothing.
    ASSERT_FALSE(Board().AnyMergePossible());
    P().GenerateDrops(false);
    // One free cell makes one drop. Yellow is not among the level's colours, so it can only come
    // from the planning for a merge.
    ASSERT_EQ(P().dropQueue.size(), 1u);
    EXPECT_EQ(P().dropQueue[0], MakeDrop(DropKind::Tuzzle, kYellow));  // the colour below it
}

TEST_F(PlayingDropsTest, SavedBoardComesBackIntoItsOwnCells) {
    platform::SeedRandom(5);
    P().gameType = kArcadeGame;
    // Colour and size change from cell to cell, so a piece that comes back in the wrong place is
    // likely to show.
    for (int c = 0; c < 6; ++c)
        for (int r = 0; r < 6; ++r)
            if (!(c == 2 && r == 5)) Board().PlaceItem(std::make_unique<Tuzzle>((c + r) % 3, r % 2), GridCell{c, r});
    Board().PlaceItem(MakePieceOfKind(DropKind::RockonGrunt - 1), GridCell{2, 5});
    P().SaveBoard();
    ASSERT_EQ(P().m_SavedStates.size(), 36u);
    // Entry i is column i % 6 of row 5 - i / 6, which puts the rockon at (2,5) in entry 2.
    EXPECT_EQ(P().m_SavedStates[0].column, 0);
    EXPECT_EQ(P().m_SavedStates[0].row, 5);
    EXPECT_EQ(P().m_SavedStates[2].kind, DropKind::RockonGrunt);

    Board().Clear();
    // The feeder starts again at the column where the saved entries begin.
    P().m_DropColumn = 0;
    P().GenerateDrops(true);
    ASSERT_EQ(P().dropQueue.size(), 36u);
    for (const Drop& d : P().dropQueue) EXPECT_EQ(d.restore, 1);
    // GenerateDrops leaves this unset on a first fill, so the test starts the feeder itself.
    P().m_DropsPending = true;
    Feed();
    // Each saved state is used up by the drop that restores it.
    EXPECT_TRUE(P().m_SavedStates.empty());
    for (int c = 0; c < 6; ++c)
        for (int r = 0; r < 6; ++r) {
            GameItem* item = Board().ItemAt(GridCell{c, r});
            ASSERT_NE(item, nullptr);
            if (c == 2 && r == 5) {
                EXPECT_EQ(item->GetType(), PieceType::RockonGrunt);
                continue;
            }
            ASSERT_TRUE(IsPlainTuzzle(item)) << c << "," << r;
            EXPECT_EQ(static_cast<Tuzzle*>(item)->Colour(), (c + r) % 3) << c << "," << r;
            EXPECT_EQ(static_cast<Tuzzle*>(item)->Size(), r % 2) << c << "," << r;
        }
}

// The script gives one tuzzle for each of the 36 cells on level 1 and adds nothing on level 2.
TEST_F(PlayingDropsTest, LevelOneIsScripted) {
    P().gameType = kArcadeGame;
    App().m_Game.level = 1;
    P().ScriptLevelOne();
    ASSERT_EQ(P().dropQueue.size(), 36u);
    EXPECT_EQ(P().dropQueue[4], MakeDrop(DropKind::Tuzzle, 4));
    App().m_Game.level = 2;
    P().dropQueue.clear();
    P().ScriptLevelOne();
    EXPECT_TRUE(P().dropQueue.empty());
}

}  // namespace
