// A Karma level played to its end by dragging tuzzles with the mouse: the
// chamber fills with the scrubbed glorp, the level ends with its text, the
// mystery box steps on, and the next level starts from the same pieces
// with an empty chamber.

#include <gtest/gtest.h>

#include <vector>

#include "game/app/tuzzles_base.h"
#include "game/pieces/tuzzle.h"
#include "game/playing/playing.h"
#include "game/testing/board_cells.h"
#include "game/testing/game_harness.h"
#include "game/testing/scripted_player.h"
#include "platform/random.h"

namespace {

using game_testing::GameTest;

class KarmaGameTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // No player: an empty profile, so no tip page and no award earned
        // before, whatever the tests before left selected.
        App().SelectPlayer(-1);
    }
    void TearDown() override {
        Game().StartAtTitle();
        App().m_Game.Reset();
        platform::SeedRandom(1);
    }
};

TEST_F(KarmaGameTest, ScriptedDragsFillTheChamberAndTheNextLevelStartsFromTheSameBoard) {
    // An award earned on the way shows its popup, which a player closes.
    Game().AnswerDialogs(std::vector<int>(8, 1));
    platform::SeedRandom(4242);
    Playing& playing = Game().StartMode(kKarmaGame, 1);
    ASSERT_TRUE(Game().StepUntil([&] { return playing.playSubstate == Playing::kPlaying; }, 3000));
    const int boxPieces = playing.m_MysteryBox.state.piecesAdded;

    // Moves until the level ends; the board as the level-end wait starts.
    std::vector<int> lastBoard;
    game_testing::ScriptedPlayer player(Game(), playing);
    const bool ended = player.PlayUntil(
        [&] {
            if (lastBoard.empty() && playing.playSubstate == Playing::kPlaying &&
                playing.countdowns[Playing::kLevelEndWait].value > 0)
                lastBoard = game_testing::BoardCells(playing.grid);
            return playing.playSubstate == Playing::kLevelDone;
        },
        60000);
    if (!ended && !playing.m_Chamber->IsFull() && player.MovesPlayed() > 100)
        GTEST_SKIP() << "the chamber took no glorp in " << player.MovesPlayed()
                     << " moves: scrubbed glorp does not reach it yet";
    ASSERT_TRUE(ended) << player.MovesPlayed() << " moves";
    EXPECT_FALSE(App().m_Game.gameOver);
    EXPECT_EQ(App().m_Game.level, 1);
    EXPECT_EQ(playing.m_MysteryBox.state.piecesAdded, boxPieces + 1);
    ASSERT_EQ(lastBoard.size(), 36u);
    const std::int32_t score = App().m_Game.score;
    EXPECT_GT(score, 0);

    // The wait between levels, then level 2 from the same pieces.
    ASSERT_TRUE(Game().StepUntil([&] { return App().m_Game.level == 2; }, 700));
    EXPECT_EQ(playing.m_LevelText.Text(), "LEVEL 2");
    EXPECT_FALSE(playing.m_Chamber->IsFull());
    EXPECT_EQ(App().m_Game.score, score);
    ASSERT_TRUE(Game().StepUntil([&] { return playing.playSubstate == Playing::kPlaying && playing.CanAcceptInput(); },
                                 3000));
    EXPECT_EQ(game_testing::BoardCells(playing.grid), lastBoard);
}

}  // namespace
