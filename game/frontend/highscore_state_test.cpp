/*
 * Checks the page numbers and both ways through the highscore screen, with the harness answering
 * the dialogs. One path has a rank, opens one dialog and ends in the town; the other has none and
 * waits for Escape.
 */
#include "game/frontend/highscore_state.h"

#include <gtest/gtest.h>

#include "game/frontend/highscores_dialog.h"
#include "game/testing/game_harness.h"

namespace {

using game_testing::GameTest;

class HighscoreStateTest : public GameTest {
protected:
    HighscoreState& Screen() { return *static_cast<HighscoreState*>(App().GetState(kHighscoreState)); }
};

TEST(HighscoreStatePage, KarmaAndExpertPickTheTable) {
    EXPECT_EQ(HighscoreState::PageFor(kArcadeGame, false), 0);
    EXPECT_EQ(HighscoreState::PageFor(kKarmaGame, false), 1);
    EXPECT_EQ(HighscoreState::PageFor(kArcadeGame, true), 2);
    EXPECT_EQ(HighscoreState::PageFor(kKarmaGame, true), 3);
    EXPECT_EQ(HighscoreState::PageFor(kSpeedyGame, false), 0);
}

TEST_F(HighscoreStateTest, ARankOpensTheTableOnceThenTheTownFollows) {
    // Rank 0 is a real line, so only -1 may count as no rank.
    for (const int rank : {0, 4}) {
        SCOPED_TRACE(rank);
        Game().StartAtTitle();
        Game().AnswerDialogs({HighscoresDlg::kOkId});
        // Read anew in each pass, so the check below measures this pass's dialogs alone.
        const int answered = Game().DialogsAnswered();
        Screen().pendingRank = rank;
        App().SwitchToState(kHighscoreState);
        EXPECT_TRUE(Screen().Background().IsShown());
        ASSERT_TRUE(Game().WaitForState(kVuzivedorState, 200));
        EXPECT_EQ(Game().DialogsAnswered(), answered + 1);
        EXPECT_EQ(Screen().pendingRank, -1);
        EXPECT_FALSE(Screen().Background().IsShown());
    }
}

TEST_F(HighscoreStateTest, WithoutARankOnlyTheBackgroundShowsUntilEscape) {
    // An answer is ready here too, so a dialog opened by mistake would show up in the count.
    Game().AnswerDialogs({HighscoresDlg::kOkId});
    const int answered = Game().DialogsAnswered();
    App().SwitchToState(kHighscoreState);
    Game().Step(50);
    EXPECT_EQ(Game().State(), kHighscoreState);
    EXPECT_EQ(Game().DialogsAnswered(), answered);
    EXPECT_TRUE(Screen().Background().IsShown());
    EXPECT_TRUE(Screen().Background().HasImage());
    Game().TypeChar(27);
    EXPECT_EQ(Game().State(), kVuzivedorState);
}

}  // namespace
