// The per-mode rules on the in-game screen of a started game: a full tuzzle
// sent down a column throws, rattles or counts toward the switch hint; the
// puzzle's stuck glows.

#include <gtest/gtest.h>

#include "game/playing/drop_pieces.h"
#include "game/playing/level_end_rules.h"
#include "game/playing/playing.h"
#include "game/testing/game_harness.h"

namespace {

using game_testing::GameTest;
using namespace LevelEndRules;

class PlayingLevelRulesTest : public GameTest {
protected:
    void TearDown() override {
        P().switchWord = 0;
        P().m_SwitchHintWait = 0;
        P().countdowns = {};
        for (KrTiledOverlay& glow : P().m_ButtonGlows) {
            glow.Disable();
            glow.Hide();
        }
        P().grid.Clear();
        Game().StartAtTitle();
    }
    Playing& P() { return Game().InGame(); }
};

TEST_F(PlayingLevelRulesTest, FullTuzzleIntoTheSwitchColumns) {
    Game().StartMode(kArcadeGame);
    P().switchWord = WithSwitchState(WithSwitchState(0, 3, kArmed), 1, kLocked);
    P().UpdateSwitch(0);  // idle while 3 is armed: the player missed
    P().UpdateSwitch(5);
    EXPECT_EQ(P().m_SwitchHintWait, 2);
    P().UpdateSwitch(1);  // locked: only rattles
    EXPECT_EQ(P().m_SwitchHintWait, 0);
    EXPECT_EQ(P().countdowns[Playing::kSwitchHold].value, 0);
    P().UpdateSwitch(0);
    P().UpdateSwitch(3);  // the armed one is thrown: a hold of 312 updates
    EXPECT_EQ(P().countdowns[Playing::kSwitchHold].value, 312);
    EXPECT_EQ(P().m_SwitchHintWait, 0);
    EXPECT_TRUE(P().BusyCursorRuns());
}

TEST_F(PlayingLevelRulesTest, StuckPuzzleLightsTheGlowsButAllCoinsDoNot) {
    Game().StartMode(kPuzzleGame);
    P().playSubstate = Playing::kPlaying;
    P().grid.Clear();
    for (int i = 0; i < CauldraGrid::kCells; ++i)
        P().grid.PlaceItem(MakePieceOfKind(DropKind::ClockBonus - 1), GridCell{i / 6, i % 6});
    P().UpdatePuzzleGlows();
    EXPECT_TRUE(P().m_ButtonGlows[0].IsShown());
    EXPECT_TRUE(P().m_ButtonGlows[1].IsShown());

    for (KrTiledOverlay& glow : P().m_ButtonGlows) glow.Hide();
    P().grid.Clear();
    for (int i = 0; i < CauldraGrid::kCells; ++i)
        P().grid.PlaceItem(MakePieceOfKind(DropKind::Coin - 1), GridCell{i / 6, i % 6});
    P().UpdatePuzzleGlows();
    EXPECT_FALSE(P().m_ButtonGlows[0].IsShown());
}

}  // namespace
