// A scripted scene on the whole game with a seeded generator: rockons fall
// into the cauldra, a miner drops onto them and smashes the one below it,
// the settle refills the board, and an exploding tuzzle blows up its
// neighbours.  The board is read
// back piece by piece and the score checked.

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
#include "game/testing/game_harness.h"
#include "platform/random.h"

namespace {

class SceneGameTest : public game_testing::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        playing_ = &Game().StartMode(0);
        ASSERT_TRUE(Game().StepUntil([&] { return playing_->playSubstate == Playing::kPlaying; }, 3000));
        platform::SeedRandom(4242);
    }
    void TearDown() override {
        Game().StartAtTitle();
        platform::SeedRandom(1);
        GameTest::TearDown();
    }

    // Rows top first: '.' empty, a digit a size-0 tuzzle of that colour.
    void LayOut(const std::vector<std::string>& rows) {
        CauldraGrid& grid = playing_->grid;
        grid.Clear();
        for (int r = 0; r < 6; ++r)
            for (int c = 0; c < 6; ++c) {
                const char ch = rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
                if (ch == '.') continue;
                ASSERT_NE(grid.PlaceItem(std::make_unique<Tuzzle>(ch - '0', 0), GridCell{c, r}), nullptr);
            }
        playing_->dropQueue.clear();
        playing_->m_DropsPending = false;
        playing_->m_Settling = false;
        playing_->m_LevelMultiplier = 1;
        Game().Step(2);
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
    KrPoint Centre(int column, int row) const {
        const CauldraGrid& grid = playing_->grid;
        return KrPoint{grid.grid_x_origin + column * grid.square_size + grid.square_size / 2,
                       grid.grid_y_origin + row * grid.square_size + grid.square_size / 2};
    }

    Playing* playing_ = nullptr;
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
}

}  // namespace
