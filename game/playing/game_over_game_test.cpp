// A whole Arcade game lost: the side stack reaches six, the game over runs
// in the screen's own update, and once the "done" button shows, Escape (as
// a click on the button) leads to the title.

#include <gtest/gtest.h>

#include "game/playing/playing.h"
#include "game/playing/testing/board_layout.h"
#include "game/testing/game_harness.h"

namespace {

using game_testing::GameTest;

class GameOverGameTest : public GameTest {
protected:
    void TearDown() override {
        Game().StartAtTitle();
        App().m_Game.Reset();
    }
};

TEST_F(GameOverGameTest, StackOfSixEndsTheGameAndTheDoneButtonLeadsOn) {
    Playing& playing = Game().StartMode(kArcadeGame);
    ASSERT_TRUE(Game().StepUntil([&] { return playing.CanAcceptInput(); }, 2000));
    playing.SetStackHeight(6, true);
    ASSERT_TRUE(Game().StepUntil([&] { return App().m_Game.gameOver; }, 10));
    KrOverlay& done = App().m_Overlays.GameOverDone;
    const int x = done.GetCenterX(), y = done.GetCenterY();

    Game().Click(x, y);  // before the button shows: nothing
    Game().TypeChar(27);
    EXPECT_EQ(Game().State(), kPlayingState);
    ASSERT_TRUE(Game().StepUntil([&] { return done.IsShown(); }, 260));
    Game().Step(5);
    Game().Click(done.GetRect().left - 10, y);  // beside it: nothing
    EXPECT_EQ(Game().State(), kPlayingState);
    // A score of 0 enters no table, so the title follows.
    Game().TypeChar(27);
    EXPECT_EQ(Game().State(), kIntroState);
}

// Karma is out of moves when no piece a player can pick up has a neighbour
// that takes it: a glorp mass among coins is no move, a tuzzle beside it is.
TEST_F(GameOverGameTest, KarmaRunsOutOfMovesWhenNoPieceCanBePickedUpAndMerged) {
    struct Case {
        const char* middleRow;
        bool over;
    };
    for (const Case k : {Case{"$$G$$$", true}, Case{"$$G0$$", false}}) {
        SCOPED_TRACE(k.middleRow);
        Playing& playing = Game().StartMode(kKarmaGame);
        ASSERT_TRUE(Game().StepUntil([&] { return playing.playSubstate == Playing::kPlaying; }, 3000));
        ASSERT_NO_FATAL_FAILURE(playing_testing::LayOutBoard(
            Game(), playing, {"$$$$$$", "$$$$$$", k.middleRow, "$$$$$$", "$$$$$$", "$$$$$$"}));
        EXPECT_EQ(Game().StepUntil([&] { return App().m_Game.gameOver; }, 600), k.over);
        Game().StartAtTitle();
        App().m_Game.Reset();
    }
}

}  // namespace
