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

// A pause left alone draws nothing new once the game has darkened: the
// screen is marked for drawing while it darkens and whenever the mouse
// moves the pointer, and not otherwise.
TEST_F(PlayingPausedTest, APauseLeftAloneIsNotDrawnAgainUntilTheMouseMoves) {
    App().SwitchToState(kPlayingPausedState);
    // The current screen marked for drawing in the updates.
    const auto markedIn = [&](int updates) {
        App().CurrentWidget()->dirty = false;
        Game().Step(updates);
        return App().CurrentWidget()->dirty;
    };
    EXPECT_TRUE(markedIn(1)) << "darkening";
    ASSERT_TRUE(Game().StepUntil([&] { return App().m_ScreenFader.IsIdle(); }, 500));
    EXPECT_FALSE(markedIn(1250)) << "ten seconds left alone";
    App().CurrentWidget()->dirty = false;
    Game().MouseMove(300, 300);
    EXPECT_TRUE(App().CurrentWidget()->dirty) << "the pointer moved";
    EXPECT_FALSE(markedIn(1));
    EXPECT_EQ(Game().State(), kPlayingPausedState);
    Game().Click(300, 300);
    EXPECT_EQ(Game().State(), kPlayingState);
    EXPECT_TRUE(markedIn(1)) << "the game runs again";
}

// The pause lasts while another window has the focus, whatever the mouse
// was doing when the focus went: a press held on the pause screen (which a
// click lifts) is let go without a click, and its release, when it still
// comes, lifts nothing.  Back in focus, a click lifts the pause.
TEST_F(PlayingPausedTest, AButtonHeldWhenTheFocusGoesLiftsNothing) {
    App().SwitchToState(kPlayingPausedState);
    Game().Step(PlayingPaused::kDarkenUpdates);
    Game().MouseDown(100, 500);
    Game().SetWindowFocus(false);
    EXPECT_EQ(Game().State(), kPlayingPausedState);
    Game().MouseUp(100, 500);
    Game().Step(50);
    EXPECT_EQ(Game().State(), kPlayingPausedState);
    EXPECT_TRUE(Pause().Picture().IsShown());

    Game().SetWindowFocus(true);
    EXPECT_EQ(Game().State(), kPlayingPausedState);
    Game().Click(100, 500);
    EXPECT_EQ(Game().State(), kPlayingState);
}

}  // namespace
