#include "game/frontend/playing_paused.h"

#include <gtest/gtest.h>

#include "game/testing/game_harness.h"

namespace {

using game_testing::GameTest;

class PlayingPausedTest : public GameTest {
protected:
    PlayingPaused& Pause() { return *static_cast<PlayingPaused*>(App().GetState(kPlayingPausedState)); }
};

TEST_F(PlayingPausedTest, ThePauseDarkensShowsItsPictureAndAClickLiftsBoth) {
    App().SwitchToState(kPlayingPausedState);
    KrOverlay& picture = Pause().Picture();
    EXPECT_TRUE(picture.IsShown());
    EXPECT_TRUE(picture.HasImage());
    EXPECT_EQ(picture.GetLayer(), 2);
    EXPECT_EQ(picture.GetCenterX(), PlayingPaused::kPictureX);
    EXPECT_EQ(picture.GetCenterY(), PlayingPaused::kPictureY);
    EXPECT_EQ(App().m_ScreenFader.Target(), PlayingPaused::kDarkness);
    Game().Step(PlayingPaused::kDarkenUpdates + 10);
    EXPECT_EQ(App().m_ScreenFader.Current(), PlayingPaused::kDarkness);
    EXPECT_EQ(Game().State(), kPlayingPausedState);

    // Clicking anywhere lifts the pause; the substate hands back to the game.
    Game().Click(100, 500);
    EXPECT_FALSE(picture.IsShown());
    EXPECT_EQ(App().m_ScreenFader.Direction(), -1);
    EXPECT_EQ(Game().State(), kPlayingState);
    Game().StepUntil([&] { return App().m_ScreenFader.IsIdle(); }, 500);
    EXPECT_EQ(App().m_ScreenFader.Current(), 0);
}

}  // namespace
