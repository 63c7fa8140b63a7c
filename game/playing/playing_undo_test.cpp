// Taking a move back on the in-game screen of the real application: the
// board, the score, the level score and the coins come back.

#include <gtest/gtest.h>

#include "game/pieces/tuzzle.h"
#include "game/playing/drop_pieces.h"
#include "game/playing/playing.h"
#include "game/testing/game_harness.h"

namespace {

using game_testing::GameTest;

// The tests set Playing's public members and the board by hand instead of playing a move through
// the mouse, then call the snapshot and undo methods directly.
class PlayingUndoTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // Leftover players go first, so that the new one starts without a predecessor in the list.
        RemovePlayers();
        App().CreatePlayer("UNDO");
        // The application owns the state; playing_ is only a borrowed pointer to it.
        playing_ = static_cast<Playing*>(App().GetState(kPlayingState));
        ASSERT_NE(playing_, nullptr);
        // The grid needs the application's origin and square size, since the pixel positions
        // checked after an undo are computed from them.
        const TuzzlesBase::GridParams& params = App().m_GridParams;
        Board().grid_x_origin = params.gridXOrigin;
        Board().grid_y_origin = params.gridYOrigin;
        Board().square_size = params.squareSize;
        Board().tuzzle_merges = params.tuzzleMerges;
        Board().ApplyGeometry();
    }
    // A test may end with a move still under way, as the one without a held piece does, so the
    // move state is cleared by hand before returning to the title.
    void TearDown() override {
        Board().Clear();
        P().moveUnderWay = false;
        P().m_DraggedItem = nullptr;
        P().m_Settling = false;
        P().m_MoveCoins = 0;
        App().m_Game.Reset();
        Game().StartAtTitle();
        RemovePlayers();
    }
    void RemovePlayers() {
        // Player 0 is deleted again and again as the rest move up; the guard ends the loop after
        // 50 rounds even if one cannot be removed.
        for (int guard = 0; guard < 50 && App().PlayerExists(0); ++guard) App().DeletePlayer(0);
        App().SelectPlayer(-1);
    }
    Playing& P() { return *playing_; }
    CauldraGrid& Board() { return playing_->grid; }
    Tuzzle& Put(int column, int row, int colour, int size = 0) {
        GameItem* item = Board().PlaceItem(std::make_unique<Tuzzle>(colour, size), GridCell{column, row});
        // EXPECT is used because ASSERT needs a function returning void, and this one returns a
        // reference.
        EXPECT_NE(item, nullptr);
        return static_cast<Tuzzle&>(*item);
    }
    // Null stands both for an empty cell and for a piece that is not a plain tuzzle.
    Tuzzle* TuzzleAt(int column, int row) {
        GameItem* item = Board().ItemAt(GridCell{column, row});
        return IsPlainTuzzle(item) ? static_cast<Tuzzle*>(item) : nullptr;
    }
    int Coins() { return App().GetProfileInt("COINS", "CoinsEarnedThisGame"); }

    // A drag from (0, 5) that absorbed (1, 5) and (2, 5): the held piece now
    // stands at (2, 5), grown, and the move paid points and coins.
    void MergeThreeReds(int coins) {
        Tuzzle& held = *TuzzleAt(0, 5);
        // UndoMove does nothing unless both this flag and the held piece are set.
        P().moveUnderWay = true;
        P().m_DraggedItem = &held;
        Board().DeleteItem(*TuzzleAt(1, 5));
        Board().DeleteItem(*TuzzleAt(2, 5));
        ASSERT_TRUE(Board().MoveItem(held, std::nullopt, 2, 5));
        held.Data().size = 2;
        held.Data().amount = 3;
        App().m_Game.score += 70;
        P().m_LevelScore += 70;
        P().m_MoveCoins = coins;
        // The coins go into the profile and into m_MoveCoins, because the undo subtracts the
        // latter from the former: 7 + 2 = 9 here, then 9 - 2 = 7.
        App().SetProfileInt("COINS", "CoinsEarnedThisGame", Coins() + coins);
    }

    Playing* playing_ = nullptr;
};

TEST_F(PlayingUndoTest, UndoAfterAThreeMergeRestoresBoardScoresAndCoins) {
    Put(0, 5, kRed);
    Put(1, 5, kRed);
    Put(2, 5, kRed);
    Tuzzle& blue = Put(3, 5, kBlue, 3);
    Put(3, 4, kGreen);
    App().m_Game.score = 120;
    P().m_LevelScore = 20;
    App().SetProfileInt("COINS", "CoinsEarnedThisGame", 7);
    P().SaveMoveSnapshot();
    MergeThreeReds(2);
    ASSERT_EQ(Coins(), 9);

    P().UndoMove();
    // Cells 0 and 1 are free and get their pieces back first. Cell 2 holds the grown piece, so it
    // is refilled only after that piece has been removed.
    for (int column = 0; column < 3; ++column) {
        Tuzzle* t = TuzzleAt(column, 5);
        ASSERT_NE(t, nullptr) << column;
        EXPECT_EQ(t->Colour(), kRed);
        EXPECT_EQ(t->Size(), 0);
        EXPECT_EQ(t->Amount(), 1);
        EXPECT_EQ(t->GetX(), Board().grid_x_origin + column * Board().square_size);
        EXPECT_EQ(t->GetY(), Board().grid_y_origin + 5 * Board().square_size);
    }
    EXPECT_EQ(TuzzleAt(3, 5), &blue);  // the pieces the move did not touch stay
    // Three restored reds, the blue and the green: no piece is lost or doubled.
    EXPECT_EQ(Board().items.size(), 5u);
    EXPECT_EQ(App().m_Game.score, 120);
    EXPECT_EQ(P().m_LevelScore, 20);
    EXPECT_EQ(P().m_ScoreDisplay.shown, 120);
    EXPECT_EQ(Coins(), 7);
    EXPECT_FALSE(P().moveUnderWay);
    EXPECT_EQ(P().m_DraggedItem, nullptr);
}

TEST_F(PlayingUndoTest, MoveWithoutCoinsLeavesTheProfileAlone) {
    Put(0, 5, kRed);
    Put(1, 5, kRed);
    Put(2, 5, kRed);
    App().SetProfileInt("COINS", "CoinsEarnedThisGame", 5);
    P().SaveMoveSnapshot();
    MergeThreeReds(0);
    App().SetProfileInt("COINS", "CoinsEarnedThisGame", 6);  // paid by something else meanwhile
    P().UndoMove();
    // With m_MoveCoins at 0 the profile is not written. Restoring a remembered total would give 5
    // and lose the coin paid meanwhile.
    EXPECT_EQ(Coins(), 6);
    EXPECT_NE(TuzzleAt(1, 5), nullptr);
}

TEST_F(PlayingUndoTest, NothingHappensWithoutAHeldPiece) {
    Put(0, 5, kRed);
    Put(1, 5, kRed);
    P().SaveMoveSnapshot();
    Board().DeleteItem(*TuzzleAt(1, 5));
    P().moveUnderWay = true;  // a move, but nothing held
    P().UndoMove();
    // The early return comes before any cell is restored, so the recorded red stays away and the
    // move flag stays set.
    EXPECT_EQ(TuzzleAt(1, 5), nullptr);
    EXPECT_TRUE(P().moveUnderWay);
}

TEST_F(PlayingUndoTest, AnOldSnapshotNeverBringsBackAStalePiece) {
    Put(0, 5, kRed);
    Put(1, 5, kRed);
    P().SaveMoveSnapshot();
    // Later the cell (1, 5) holds a piece that is no tuzzle, and a move
    // starts from (0, 5) in which a special takes the cell's piece away.
    Board().DeleteItem(*TuzzleAt(1, 5));
    Board().PlaceItem(MakePieceOfKind(DropKind::ClockBonus - 1), GridCell{1, 5});
    // The second snapshot overwrites each cell's record. The new piece is neither a plain tuzzle
    // nor a sliding special, so its cell is recorded as empty and the earlier red is forgotten.
    P().SaveMoveSnapshot();
    P().moveUnderWay = true;
    P().m_DraggedItem = TuzzleAt(0, 5);
    Board().DeleteItem(*Board().ItemAt(GridCell{1, 5}));
    P().UndoMove();
    EXPECT_EQ(Board().ItemAt(GridCell{1, 5}), nullptr);
    // The held red is itself removed and then rebuilt from its record in the same cell.
    EXPECT_NE(TuzzleAt(0, 5), nullptr);
}

}  // namespace
