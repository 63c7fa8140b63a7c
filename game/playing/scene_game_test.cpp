// A scripted scene on the whole game with a seeded generator: rockons fall
// into the cauldra, a miner drops onto them and smashes the one below it,
// the settle refills the board, an exploding tuzzle blows up its
// neighbours, and a drag across three tuzzles of one colour merges them.
// The board is read back piece by piece and the score checked.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/app/tuzzles_base.h"
#include "game/pieces/miner.h"
#include "game/pieces/rockon_kinds.h"
#include "game/pieces/special_tuzzles.h"
#include "game/pieces/tuzzle.h"
#include "game/playing/playing.h"
#include "game/playing/testing/arcade_game_fixture.h"
#include "game/playing/testing/board_layout.h"
#include "game/testing/game_harness.h"
#include "game/testing/scripted_player.h"
#include "platform/random.h"

namespace {

class SceneGameTest : public playing_testing::ArcadeGameTest {
protected:
    void SetUp() override {
        ArcadeGameTest::SetUp();
        platform::SeedRandom(4242);
    }

    // A board laid out by hand (see LayOutBoard).
    void LayOut(const std::vector<std::string>& rows) {
        ASSERT_NO_FATAL_FAILURE(playing_testing::LayOutBoard(Game(), *playing_, rows));
    }
    // Drops a piece into the column from above the board.
    GameItem* Drop(std::unique_ptr<GameItem> piece, int column, int row) {
        return playing_->grid.PlaceItem(std::move(piece), GridCell{column, row}, GridCell{column, -1});
    }
    // The board, rows top first: '.' empty, a tuzzle's colour digit, R a
    // rockon, M the miner, X an exploding tuzzle, ? anything else.
    std::vector<std::string> Board() {
        std::vector<std::string> rows(6, std::string(6, '.'));
        for (int r = 0; r < 6; ++r)
            for (int c = 0; c < 6; ++c) {
                GameItem* item = playing_->grid.GetCell(c, r);
                if (item == nullptr || item->dead) continue;
                char ch = '?';
                if (item->GetType() == PieceType::ExplodingTuzzle)
                    ch = 'X';
                else if (item->IsTuzzle())
                    ch = static_cast<char>('0' + dynamic_cast<Tuzzle*>(item)->Colour());
                else if (item->IsRockon())
                    ch = 'R';
                else if (item->IsMiner())
                    ch = 'M';
                rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = ch;
            }
        return rows;
    }
    bool Settled() {
        for (const std::unique_ptr<GameItem>& item : playing_->grid.items)
            if (item != nullptr && !item->dead && (item->falling || item->IsBusy())) return false;
        return true;
    }
};

TEST_F(SceneGameTest, RockonsFallAMinerSmashesOneAndAnExplosionClearsItsNeighbours) {
    LayOut({
        "......",
        "......",
        ".23456",
        ".56123",
        ".23456",
        ".56123",
    });
    const int scoreBefore = TheApp().m_Game.score;

    // Two rockons fall into the empty first column and land on its floor.
    ASSERT_NE(Drop(std::make_unique<RockonGrunt>(), 0, 5), nullptr);
    ASSERT_NE(Drop(std::make_unique<RockonGrunt>(), 0, 4), nullptr);
    ASSERT_TRUE(Game().StepUntil([&] { return Settled(); }, 1000));
    EXPECT_EQ(Board()[5][0], 'R');
    EXPECT_EQ(Board()[4][0], 'R');

    // The miner lands on them and smashes its way down to the floor.
    ASSERT_NE(Drop(std::make_unique<Miner>(), 0, 3), nullptr);
    ASSERT_TRUE(Game().StepUntil([&] { return Settled(); }, 1000));
    // The board settles as after a move: the pieces that act, act.
    playing_->m_Settling = true;
    playing_->m_ItemActionsDone = false;
    ASSERT_TRUE(Game().StepUntil([&] { return Board()[4][0] == 'M' && Settled() && !playing_->m_Settling; }, 3000));
    // It smashed the rockon below it and took its cell; the settle that
    // followed refilled the board from the seeded drops.
    const std::vector<std::string> afterMiner = Board();
    EXPECT_EQ(afterMiner[5][0], 'R');
    EXPECT_EQ(afterMiner[4][0], 'M');
    for (const std::string& row : afterMiner) EXPECT_EQ(row.find('.'), std::string::npos) << row;
    EXPECT_EQ(afterMiner, (std::vector<std::string>{"422160", "210642", "023456", "256123", "M23456", "R56123"}));

    // An exploding tuzzle at (3, 3) goes off: its eight neighbours are hit.
    GameItem* old = playing_->grid.GetCell(3, 3);
    ASSERT_NE(old, nullptr);
    playing_->grid.DeleteItem(*old);
    GameItem* special = playing_->grid.PlaceItem(std::unique_ptr<GameItem>(MakeExplodingTuzzle()), GridCell{3, 3});
    ASSERT_NE(special, nullptr);
    EXPECT_EQ(Board()[3][3], 'X');
    playing_->HitCell(3, 3);
    ASSERT_TRUE(Game().StepUntil([&] { return Board()[3][3] == '.' && Settled(); }, 500));
    Game().Step(2);

    std::vector<std::string> expected = afterMiner;
    for (int r = 2; r <= 4; ++r)
        for (int c = 2; c <= 4; ++c) expected[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = '.';
    EXPECT_EQ(Board(), expected) << "the blast clears the square round it and nothing else";
    EXPECT_EQ(TheApp().m_Game.score, scoreBefore) << "smashes and blasts pay nothing";

    // Three blue tuzzles land in the blast's hole; a drag across them makes
    // a chain of two merges: 10 and then 20 points, no bonus (the board has
    // empty cells outside their row and column).
    for (int c = 2; c <= 4; ++c)
        ASSERT_NE(playing_->grid.PlaceItem(std::make_unique<Tuzzle>(2, 0), GridCell{c, 4}), nullptr);
    ASSERT_TRUE(Game().StepUntil([&] { return playing_->CanAcceptInput(); }, 500));
    const KrPoint from = Centre(2, 4);
    const KrPoint to = Centre(4, 4);
    Game().Drag(from.x, from.y, to.x, to.y, (to.x - from.x) / 10);
    EXPECT_EQ(TheApp().m_Game.score - scoreBefore, 10 + 20);
    EXPECT_EQ(playing_->chainCount, 0) << "the move has ended";
    EXPECT_EQ(playing_->m_MoveCoins, 0);
    std::vector<std::string> merged = expected;
    merged[4] = expected[4].substr(0, 2) + "..2" + expected[4].substr(5);
    EXPECT_EQ(Board(), merged) << "the merged tuzzle sits where the drag ended";
    auto* big = dynamic_cast<Tuzzle*>(playing_->grid.GetCell(4, 4));
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->Amount(), 3);

    // The move's end settles the board: it refills, and nothing more is paid.
    ASSERT_TRUE(Game().StepUntil([&] { return !playing_->m_Settling && Settled() && !playing_->m_DropsPending; }, 3000));
    for (const std::string& row : Board()) EXPECT_EQ(row.find('.'), std::string::npos) << row;
    EXPECT_EQ(TheApp().m_Game.score - scoreBefore, 30);
}

}  // namespace
