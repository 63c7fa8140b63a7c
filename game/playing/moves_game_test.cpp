// Moves on the whole game: a board is laid out in a running Arcade game and
// the mouse drags across it through the harness, as a player would.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "framework/app/widget_manager.h"
#include "game/app/tuzzles_base.h"
#include "game/pieces/glorp_mass.h"
#include "game/pieces/pieces_context.h"
#include "game/pieces/rockon_kinds.h"
#include "game/pieces/tuzzle.h"
#include "game/playing/playing.h"
#include "game/playing/testing/arcade_game_fixture.h"
#include "game/playing/testing/board_layout.h"
#include "game/screen/bonus_popups.h"
#include "game/testing/game_harness.h"
#include "game/testing/scripted_player.h"

namespace {

class MovesGameTest : public playing_testing::ArcadeGameTest {
protected:
    // A board laid out by hand (see LayOutBoard), the screen taking input.
    void LayOut(const std::vector<std::string>& rows) {
        ASSERT_NO_FATAL_FAILURE(playing_testing::LayOutBoard(Game(), *playing_, rows));
        ASSERT_TRUE(Game().StepUntil([&] { return playing_->CanAcceptInput(); }, 500));
    }
    // Drags from one cell to another in 10-pixel steps, one update each.
    void DragCells(GridCell from, GridCell to) {
        const KrPoint a = Centre(from.column, from.row);
        const KrPoint b = Centre(to.column, to.row);
        const int steps = std::max(std::abs(b.x - a.x), std::abs(b.y - a.y)) / 10;
        Game().Drag(a.x, a.y, b.x, b.y, steps);
    }
    Tuzzle* TuzzleAt(int column, int row) {
        GameItem* item = playing_->grid.GetCell(column, row);
        return item != nullptr && item->IsTuzzle() ? dynamic_cast<Tuzzle*>(item) : nullptr;
    }
    // Presses the left button on a cell's piece and pulls the pointer right
    // along the row in 10-pixel steps, one update each, to another cell's
    // centre (or 10 pixels within the same cell); the button stays down.
    void PressAndPull(GridCell from, GridCell to) {
        const KrPoint a = Centre(from.column, from.row);
        const KrPoint b = Centre(to.column, to.row);
        Game().MouseMove(a.x, a.y);
        App().widgetManager->MouseDown(a.x, a.y, 1);
        Game().Step(1);
        for (int x = a.x + 10; x <= std::max(b.x, a.x + 10); x += 10) Game().MouseMove(x, a.y);
    }
    void LetGo(GridCell cell) {
        const KrPoint at = Centre(cell.column, cell.row);
        App().widgetManager->MouseUp(at.x, at.y, 1);
        Game().Step(1);
    }
    // Every cell's live piece as type, colour, size and glorp amount.
    std::string Board() {
        std::string text;
        for (int row = 0; row < CauldraGrid::kRows; ++row)
            for (int column = 0; column < CauldraGrid::kColumns; ++column) {
                GameItem* item = playing_->grid.GetCell(column, row);
                if (item == nullptr) {
                    text += "- ";
                    continue;
                }
                text += std::to_string(item->GetType());
                if (const Tuzzle* t = TuzzleAt(column, row))
                    text += ":" + std::to_string(t->Colour()) + "/" + std::to_string(t->Size()) + "/" +
                            std::to_string(t->Amount());
                text += ' ';
            }
        return text;
    }

    // Colours chosen so that no two neighbours share one.
    const std::string quiet1 = "123456";
    const std::string quiet2 = "456123";
};

TEST_F(MovesGameTest, DraggingAcrossFourRedTuzzlesChainsThreeMergesForTenTwentyAndFortyPoints) {
    LayOut({quiet1, quiet2, quiet1, quiet2, quiet1, "000012"});
    const std::int32_t score = TheApp().m_Game.score;
    const std::int32_t levelScore = playing_->m_LevelScore;

    DragCells({0, 5}, {3, 5});

    EXPECT_EQ(TheApp().m_Game.score - score, 10 + 20 + 40);
    EXPECT_EQ(playing_->m_LevelScore - levelScore, 70);
    EXPECT_FALSE(playing_->moveUnderWay);
    EXPECT_EQ(playing_->chainCount, 0);
    EXPECT_EQ(playing_->m_DraggedItem, nullptr);
    Tuzzle* merged = TuzzleAt(3, 5);
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(merged->Amount(), 4);
    EXPECT_EQ(merged->Colour(), 0);
}

TEST_F(MovesGameTest, ThreeSameColouredTuzzlesPayTenAndTwentyAndTheNextMoveStartsItsChainAgain) {
    LayOut({quiet1, quiet2, quiet1, quiet2, quiet1, "000412"});
    const std::int32_t score = TheApp().m_Game.score;
    DragCells({0, 5}, {2, 5});
    EXPECT_EQ(TheApp().m_Game.score - score, 30);

    // A new move on a fresh board pays its first merge 10 again.
    LayOut({quiet1, quiet2, quiet1, quiet2, quiet1, "004123"});
    const std::int32_t before = TheApp().m_Game.score;
    DragCells({0, 5}, {1, 5});
    EXPECT_EQ(TheApp().m_Game.score - before, 10);
}

TEST_F(MovesGameTest, ASuperGlorpFromTwoGrownTuzzlesPaysTheMergeTheStarAndTheBigMerge) {
    // Two size-4 red tuzzles (amount 5 each) make amount 10: size 5.
    LayOut({quiet1, quiet2, quiet1, quiet2, quiet1, "dd1234"});
    const std::int32_t score = TheApp().m_Game.score;
    DragCells({0, 5}, {1, 5});
    EXPECT_EQ(TheApp().m_Game.score - score, 10 + 1000 + 25);
    EXPECT_EQ(playing_->m_MoveCoins, 5);
    Tuzzle* merged = TuzzleAt(1, 5);
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(merged->Size(), 5);
}

TEST_F(MovesGameTest, ClearingAColumnDownToTheMergedPiecePaysTheFullColumnBonus) {
    // Column 2 holds only the two reds; every other cell is full.
    LayOut({"12.456", "45.123", "12.456", "450123", "120456", "45.123"});
    const std::int32_t score = TheApp().m_Game.score;
    DragCells({2, 3}, {2, 4});
    EXPECT_EQ(TheApp().m_Game.score - score, 10 + 2000);
    EXPECT_EQ(playing_->m_MoveCoins, 10);
}

TEST_F(MovesGameTest, TheColumnBonusSweepHoldsTheBoardUntilItHasRun) {
    LayOut({"12.456", "45.123", "12.456", "450123", "120456", "45.123"});
    DragCells({2, 3}, {2, 4});
    const auto sweeping = [] {
        for (GameSprite* sprite : TheApp().m_ObjectList)
            if (sprite->IsLive() && dynamic_cast<ColBonus*>(sprite) != nullptr) return true;
        return false;
    };
    ASSERT_TRUE(sweeping());
    // Nothing falls and nothing drops in while the sweep runs over the column.
    int updates = 0;
    for (; sweeping() && updates < 1000; ++updates) {
        ASSERT_NE(TuzzleAt(2, 4), nullptr) << "after " << updates << " updates";
        ASSERT_EQ(playing_->grid.CountEmptyCells(), 5) << "after " << updates << " updates";
        ASSERT_FALSE(playing_->m_DropsPending) << "after " << updates << " updates";
        Game().Step(1);
    }
    EXPECT_GT(updates, 100);
    EXPECT_TRUE(Game().StepUntil([&] { return playing_->CanAcceptInput(); }, 1000)) << "the board settles after it";
    EXPECT_EQ(playing_->grid.CountEmptyCells(), 0);
}

// A tuzzle dragged onto a glorp mass sets it off; the exploding and the
// colour-blast tuzzle merge only with a tuzzle, so they are refused there and
// nothing on the board changes.
struct GlorpMassCase {
    char mover;
    bool triggers;
};

class GlorpMassMoves : public MovesGameTest, public ::testing::WithParamInterface<GlorpMassCase> {};

TEST_P(GlorpMassMoves, OnlyATuzzleSetsAGlorpMassOff) {
    const GlorpMassCase& k = GetParam();
    LayOut({quiet1, quiet2, quiet1, quiet2, quiet1, std::string{k.mover} + "G1234"});
    const std::string before = Board();
    const std::int32_t score = TheApp().m_Game.score;
    PressAndPull({0, 5}, {0, 5});
    ASSERT_TRUE(playing_->moveUnderWay);
    EXPECT_EQ(playing_->m_DraggedItem->MergeDirection(0), k.triggers) << "the arrow to the glorp mass";
    LetGo({0, 5});

    DragCells({0, 5}, {1, 5});
    auto* mass = dynamic_cast<GlorpmassTuzzle*>(playing_->grid.GetCell(1, 5));
    ASSERT_NE(mass, nullptr) << "the glorp mass is still there";
    EXPECT_EQ(mass->shrinkCountdown != 0, k.triggers);
    if (k.triggers) return;
    EXPECT_FALSE(playing_->moveUnderWay);
    EXPECT_EQ(TheApp().m_Game.score, score);
    EXPECT_EQ(playing_->chainCount, 0);
    Game().Step(30);
    EXPECT_EQ(Board(), before);
}

INSTANTIATE_TEST_SUITE_P(Movers, GlorpMassMoves,
                         ::testing::Values(GlorpMassCase{'0', true}, GlorpMassCase{'X', false},
                                           GlorpMassCase{'C', false}));

// A colour blast and a tuzzle next to it: whichever of the two is dragged
// onto the other, the blast fires on the tuzzle's colour and zaps every
// tuzzle of that colour, here the two reds, before it goes.
class ColourBlastMoves : public MovesGameTest, public ::testing::WithParamInterface<bool> {
protected:
    const std::vector<std::string> board{quiet1, quiet2, "1C3406", "410523", quiet1, quiet2};
    const GridCell blast{1, 2};
    const GridCell red{2, 3};

    int LiveReds() {
        int n = 0;
        for (int row = 0; row < CauldraGrid::kRows; ++row)
            for (int column = 0; column < CauldraGrid::kColumns; ++column) {
                const Tuzzle* t = TuzzleAt(column, row);
                n += t != nullptr && t->IsLive() && t->Colour() == 0 ? 1 : 0;
            }
        return n;
    }
    bool BlastOnTheBoard() {
        for (int row = 0; row < CauldraGrid::kRows; ++row)
            for (int column = 0; column < CauldraGrid::kColumns; ++column)
                if (GameItem* item = playing_->grid.GetCell(column, row);
                    item != nullptr && item->IsLive() && item->GetType() == PieceType::ColorblastTuzzle)
                    return true;
        return false;
    }
    // Drags one onto the other; true when the blast went off and cleared the
    // reds, false when it was still on the board after 500 updates.
    bool DragAndWatch() {
        const bool blastMoves = GetParam();
        DragCells(blastMoves ? blast : red, blastMoves ? red : blast);
        int fewestReds = LiveReds();
        for (int updates = 0; updates < 500 && BlastOnTheBoard(); ++updates) {
            Game().Step(1);
            fewestReds = std::min(fewestReds, LiveReds());
        }
        EXPECT_EQ(fewestReds, 0) << "every red tuzzle was zapped";
        return !BlastOnTheBoard();
    }
};

TEST_P(ColourBlastMoves, TheBlastFiresOnTheColourOfTheTuzzleItMeets) {
    LayOut(board);
    ASSERT_EQ(LiveReds(), 2);
    EXPECT_TRUE(DragAndWatch()) << "the blast went off and is gone";
    EXPECT_FALSE(playing_->moveUnderWay);
    EXPECT_TRUE(Game().StepUntil([&] { return playing_->CanAcceptInput(); }, 1000)) << "the board settles";
}

TEST_P(ColourBlastMoves, InPuzzleModeTheUndoButtonBringsTheBoardBack) {
    playing_ = &Game().StartMode(1, 1);
    ASSERT_TRUE(Game().StepUntil([&] { return playing_->playSubstate == Playing::kPlaying; }, 3000));
    LayOut(board);
    playing_->m_UndoHistory.clear();
    const std::string before = Board();
    EXPECT_TRUE(DragAndWatch());
    ASSERT_TRUE(Game().StepUntil([&] { return playing_->CanAcceptInput(); }, 1000));
    EXPECT_EQ(LiveReds(), 0);
    ASSERT_EQ(playing_->m_UndoHistory.size(), 1u);
    playing_->OnButtonReleased(&playing_->m_UndoButton);
    Game().Step(2);
    EXPECT_EQ(Board(), before);
}

INSTANTIATE_TEST_SUITE_P(EitherWayRound, ColourBlastMoves, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "BlastOntoTuzzle" : "TuzzleOntoBlast");
                         });

TEST_F(MovesGameTest, APressOnAnEmptyCellStartsNoMove) {
    LayOut({quiet1, quiet2, quiet1, quiet2, quiet1, ".00412"});
    const std::int32_t score = TheApp().m_Game.score;
    DragCells({0, 5}, {2, 5});
    EXPECT_EQ(TheApp().m_Game.score, score);
    EXPECT_FALSE(playing_->moveUnderWay);
    EXPECT_NE(TuzzleAt(1, 5), nullptr);
    EXPECT_NE(TuzzleAt(2, 5), nullptr);
}

TEST_F(MovesGameTest, InTheFrenzyPhaseASuperGlorpPaysOnlyTheMergeAndTheBigMerge) {
    LayOut({quiet1, quiet2, quiet1, quiet2, quiet1, "dd1234"});
    const std::int32_t score = TheApp().m_Game.score;
    // The merge as the drag step makes it, within one update of the frenzy phase.
    playing_->playSubstate = Playing::kFrenzy;
    playing_->moveUnderWay = true;
    playing_->m_MoveCoins = 0;
    EXPECT_TRUE(playing_->MergeItems(*playing_->grid.GetCell(0, 5), *playing_->grid.GetCell(1, 5)));
    EXPECT_EQ(TheApp().m_Game.score - score, 10 + 25);
    EXPECT_EQ(playing_->m_MoveCoins, 0);
    EXPECT_EQ(TuzzleAt(1, 5)->Size(), 5);
    playing_->moveUnderWay = false;
    playing_->chainCount = 0;
    playing_->playSubstate = Playing::kPlaying;
}

int CountOfType(int type) {
    int n = 0;
    for (GameSprite* sprite : TheApp().m_ObjectList) n += sprite != nullptr && sprite->GetType() == type ? 1 : 0;
    return n;
}

TEST_F(MovesGameTest, PaymentsOutsideAMove) {
    LayOut({quiet1, quiet2, quiet1, quiet2, quiet1, quiet2});
    GameSession& session = TheApp().m_Game;
    const std::int32_t score = session.score;
    playing_->AddPoints(10, 30, false, 0, 0);
    EXPECT_EQ(session.score - score, 500);
    playing_->m_LevelMultiplier = 3;
    playing_->AddPoints(10, 0, true, 300, 300);
    EXPECT_EQ(session.score - score, 530);
    playing_->m_LevelMultiplier = 1;

    // Points while a movie plays are lost.
    playing_->playSubstate = Playing::kMovie;
    playing_->AddPoints(1000, 0, false, 0, 0);
    EXPECT_EQ(session.score - score, 530);
    playing_->playSubstate = Playing::kPlaying;

    // No coins: no popup; coins outside a move are not the move's.
    const int popups = CountOfType(EarnedPopup::kType);
    playing_->AddCoins(0, 0);
    EXPECT_EQ(CountOfType(EarnedPopup::kType), popups);
    playing_->m_MoveCoins = 0;
    playing_->AddCoins(5, 0);
    EXPECT_EQ(playing_->m_MoveCoins, 0);
}

TEST_F(MovesGameTest, CellEffects) {
    LayOut({quiet1, quiet2, quiet1, quiet2, quiet1, "b.0123"});
    CauldraGrid& grid = playing_->grid;
    // Growing: small tuzzles grow by one unit, size 2 and empty cells do not.
    EXPECT_TRUE(playing_->GrowTuzzleAt(2, 5));
    EXPECT_EQ(TuzzleAt(2, 5)->Size(), 1);
    EXPECT_FALSE(playing_->GrowTuzzleAt(0, 5));
    EXPECT_EQ(TuzzleAt(0, 5)->Size(), 2);
    EXPECT_FALSE(playing_->GrowTuzzleAt(1, 5));
    EXPECT_FALSE(playing_->GrowTuzzleAt(6, 5));

    // A hit rockon throws 30 debris bits and dies; a hit tuzzle dies.
    GameItem* rockon = grid.PlaceItem(std::make_unique<RockonGrunt>(), GridCell{1, 5});
    ASSERT_NE(rockon, nullptr);
    const int bits = CountOfType(PieceType::LilRock);
    playing_->HitCell(1, 5);
    EXPECT_TRUE(rockon->dead);
    EXPECT_EQ(CountOfType(PieceType::LilRock) - bits, 30);
    GameItem* tuzzle = grid.GetCell(3, 5);
    playing_->HitCell(3, 5);
    EXPECT_TRUE(tuzzle->dead);
    // Smashing: a tuzzle dies.
    GameItem* smashed = grid.GetCell(4, 5);
    playing_->SmashCell(GridCell{4, 5});
    EXPECT_TRUE(smashed->dead);
}

TEST_F(MovesGameTest, ReleasingTheButtonPutsThePointerOnTheLastDraggedPiece) {
    std::vector<KrPoint> warps;
    Pieces::SetPointerWarper([&](int x, int y) { warps.push_back(KrPoint{x, y}); });
    LayOut({quiet1, quiet2, quiet1, quiet2, quiet1, "004123"});
    DragCells({0, 5}, {1, 5});
    Pieces::SetPointerWarper(nullptr);
    ASSERT_FALSE(warps.empty());
    EXPECT_EQ(warps.back(), Centre(1, 5));
}

TEST_F(MovesGameTest, OnTheFirstLevelArrowsShowWhereTheHeldPieceMayMerge) {
    LayOut({quiet1, quiet2, quiet1, quiet2, quiet1, "004123"});
    auto shown = [&] {
        std::vector<int> on;
        for (int i = 0; i < 8; ++i)
            if (playing_->m_DirectionArrows[static_cast<std::size_t>(i)].IsShown()) on.push_back(i);
        return on;
    };
    const KrPoint at = Centre(0, 5);
    Game().MouseMove(at.x, at.y);
    App().widgetManager->MouseDown(at.x, at.y, 1);
    Game().Step(1);
    ASSERT_TRUE(playing_->moveUnderWay);
    EXPECT_EQ(shown(), std::vector<int>{0});
    App().widgetManager->MouseUp(at.x, at.y, 1);
    Game().Step(1);
    EXPECT_FALSE(playing_->moveUnderWay);
    EXPECT_TRUE(shown().empty());

    TheApp().m_Game.level = 2;
    Game().MouseMove(at.x, at.y);
    App().widgetManager->MouseDown(at.x, at.y, 1);
    Game().Step(1);
    EXPECT_TRUE(playing_->moveUnderWay);
    EXPECT_TRUE(shown().empty());
    App().widgetManager->MouseUp(at.x, at.y, 1);
    Game().Step(1);
    TheApp().m_Game.level = 1;
}

TEST_F(MovesGameTest, InPuzzleModeEveryPickUpRecordsTheBoardAndAMoveThatMergedNothingTakesItBack) {
    playing_ = &Game().StartMode(1, 1);
    ASSERT_TRUE(Game().StepUntil([&] { return playing_->playSubstate == Playing::kPlaying; }, 3000));
    LayOut({quiet1, quiet2, quiet1, quiet2, quiet1, "004123"});
    playing_->m_UndoHistory.clear();
    playing_->m_LevelScore = 40;

    // Picked up and let go where it was: nothing merged, the record goes again.
    const KrPoint at = Centre(0, 5);
    Game().MouseMove(at.x, at.y);
    App().widgetManager->MouseDown(at.x, at.y, 1);
    Game().Step(1);
    ASSERT_TRUE(playing_->moveUnderWay);
    ASSERT_EQ(playing_->m_UndoHistory.size(), 1u);
    EXPECT_EQ(playing_->m_UndoHistory.back().board.size(), 150u);
    EXPECT_EQ(playing_->m_UndoHistory.back().levelScore, 40);
    App().widgetManager->MouseUp(at.x, at.y, 1);
    Game().Step(1);
    EXPECT_TRUE(playing_->m_UndoHistory.empty());

    // A merge keeps the record of the board before it.
    DragCells({0, 5}, {1, 5});
    ASSERT_EQ(playing_->m_UndoHistory.size(), 1u);
    EXPECT_EQ(playing_->m_UndoHistory.back().levelScore, 40);
}

TEST_F(MovesGameTest, ARightClickDuringAMoveTakesBackItsMergesAndPoints) {
    LayOut({quiet1, quiet2, quiet1, quiet2, quiet1, "000412"});
    const std::int32_t score = TheApp().m_Game.score;
    PressAndPull({0, 5}, {2, 5});
    const KrPoint to = Centre(2, 5);
    ASSERT_TRUE(playing_->moveUnderWay);
    ASSERT_EQ(TheApp().m_Game.score - score, 30);

    Game().RightClick(to.x, to.y);
    EXPECT_FALSE(playing_->moveUnderWay);
    EXPECT_EQ(TheApp().m_Game.score, score);
    for (int c = 0; c < 3; ++c) {
        Tuzzle* t = TuzzleAt(c, 5);
        ASSERT_NE(t, nullptr) << c;
        EXPECT_EQ(t->Size(), 0) << c;
    }
    App().widgetManager->MouseUp(to.x, to.y, 1);
    Game().Step(1);
    EXPECT_EQ(TheApp().m_Game.score, score);
}

// A right click while a piece is held puts the board back exactly as it was
// at the pick-up: a held special, and the glorp of grown tuzzles whose size
// alone does not tell it.
TEST_F(MovesGameTest, ARightClickWhileASpecialIsHeldPutsItBack) {
    for (const char special : {'X', 'C'}) {
        SCOPED_TRACE(special);
        LayOut({quiet1, quiet2, quiet1, quiet2, quiet1, std::string{special} + "12345"});
        const std::string before = Board();
        PressAndPull({0, 5}, {0, 5});
        ASSERT_TRUE(playing_->moveUnderWay);
        const KrPoint at = Centre(0, 5);
        Game().RightClick(at.x, at.y);
        EXPECT_FALSE(playing_->moveUnderWay);
        EXPECT_EQ(Board(), before);
        LetGo({0, 5});
        Game().Step(30);
        EXPECT_EQ(Board(), before) << "nothing fell and nothing dropped in";
    }
}

TEST_F(MovesGameTest, ARightClickGivesGrownTuzzlesBackTheirGlorp) {
    LayOut({quiet1, quiet2, quiet1, quiet2, quiet1, "d01234"});
    TuzzleAt(0, 5)->Data().amount = 7;
    const std::string before = Board();
    PressAndPull({0, 5}, {1, 5});
    const KrPoint to = Centre(1, 5);
    ASSERT_EQ(TuzzleAt(1, 5)->Amount(), 8) << "the grown tuzzle merged";

    Game().RightClick(to.x, to.y);
    EXPECT_EQ(Board(), before);
    LetGo({1, 5});
}

}  // namespace
