// The game over on the in-game screen of a started Arcade game: a stack of
// six ends the game, the saved game goes at once, and only a click on the
// "done" button, once it shows, leads on.

#include <gtest/gtest.h>

#include <fstream>

#include "game/playing/playing.h"
#include "game/playing/playing_utils.h"
#include "game/testing/game_harness.h"
#include "platform/files.h"

namespace {

using game_testing::GameTest;

class PlayingGameOverTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        RemovePlayers();
        App().CreatePlayer("LOSER");
        playing_ = &Game().StartMode(kArcadeGame);
        ASSERT_EQ(Game().State(), kPlayingState);
    }
    void TearDown() override {
        if (App().m_Game.gameOver && !ended_) App().SuspendButtons(true);
        P().HideBrokenCauldra();
        App().m_ParticleSystems[0].RemoveAllEmitters();
        Done().Disable();
        Done().Hide();
        PlayingUtils::ResetCursor(App().m_Cursor, App().GetScreenRect());
        Game().StartAtTitle();
        App().m_Game.Reset();
        RemovePlayers();
    }
    void RemovePlayers() {
        for (int guard = 0; guard < 50 && App().PlayerExists(0); ++guard) App().DeletePlayer(0);
        App().SelectPlayer(-1);
    }
    Playing& P() { return *playing_; }
    KrOverlay& Done() { return App().m_Overlays.GameOverDone; }
    void EndAt(int x, int y) {
        P().EndGameOver(x, y);
        ended_ = Game().State() != kPlayingState;
    }
    void EndAtDoneCentre() { EndAt(Done().GetCenterX(), Done().GetCenterY()); }
    // n updates of the game-over rule.
    void Run(int n) {
        for (int i = 0; i < n; ++i) P().CheckGameOver();
    }

    Playing* playing_ = nullptr;
    bool ended_ = false;
};

TEST_F(PlayingGameOverTest, StackOfSixEndsTheGameAndDeletesTheSave) {
    const std::string save = App().Profiles().SavePath(App().m_CurrentPlayer, kArcadeGame);
    std::ofstream(save) << "saved";
    ASSERT_TRUE(platform::PathExists(save));
    App().m_Game.stackHeight = 5;
    Run(10);
    EXPECT_FALSE(App().m_Game.gameOver);
    EXPECT_TRUE(platform::PathExists(save));

    App().m_Game.stackHeight = 6;
    Run(1);
    EXPECT_TRUE(App().m_Game.gameOver);
    EXPECT_FALSE(platform::PathExists(save));
    EXPECT_TRUE(App().m_Overlays.Cauldra.Broken.Floor.IsShown());
    EXPECT_TRUE(App().m_Overlays.Cauldra.Broken.TubeGlassCrack.IsShown());
}

TEST_F(PlayingGameOverTest, DoneButtonShowsAfterTwoSecondsAndOnlyItLeadsOn) {
    App().m_Game.stackHeight = 6;
    App().m_Game.score = 0;
    Run(1);
    ASSERT_TRUE(App().m_Game.gameOver);
    Run(248);  // 249 updates: not yet
    EXPECT_FALSE(Done().IsShown());
    EXPECT_TRUE(P().BusyCursorRuns());
    EndAtDoneCentre();
    EXPECT_EQ(Game().State(), kPlayingState);

    Run(1);
    ASSERT_TRUE(Done().IsShown());
    EXPECT_EQ(Done().GetTint() >> 24, 0u);  // it fades in from here
    Run(10);
    EXPECT_EQ(Done().GetTint() >> 24, 10u);
    EXPECT_FALSE(P().BusyCursorRuns());

    EndAt(Done().GetRect().right + 5, Done().GetCenterY());  // beside the button
    EXPECT_EQ(Game().State(), kPlayingState);
    // A score of 0 never enters a table: the game goes to the title.
    EndAtDoneCentre();
    EXPECT_EQ(Game().State(), kIntroState);
    EXPECT_FALSE(App().m_Overlays.Cauldra.Broken.Floor.IsShown());
}

TEST_F(PlayingGameOverTest, QualifyingScoreGoesToTheHighscores) {
    App().m_Game.stackHeight = 6;
    App().m_Game.score = 2000000;
    Run(250);
    ASSERT_TRUE(Done().IsShown());
    EndAtDoneCentre();
    EXPECT_EQ(Game().State(), kHighscoreState);
    const HighScoreTable& table = App().m_HighScores[kArcadeTable];
    EXPECT_EQ(table[0].name, "LOSER");
    EXPECT_EQ(table[0].score, 2000000);
    App().GetHighScores().RemoveName(HighScoreTableName(kArcadeTable), "LOSER");
    App().LoadHighScores();
}

}  // namespace
