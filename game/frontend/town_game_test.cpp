// The town played through as a player would: a new player picks The Gate,
// plays an Arcade game to its end, comes back to the town with the coins
// the game paid and spends them in the shop.

#include <gtest/gtest.h>

#include "game/app/tuzzles_base.h"
#include "game/frontend/vuzivedor.h"
#include "game/playing/playing.h"
#include "game/screen/factory_guide.h"
#include "game/testing/game_harness.h"
#include "game/testing/scripted_player.h"
#include "platform/random.h"

namespace {

using game_testing::GameTest;

class TownGameTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        RemovePlayers();
        App().CreatePlayer("ROAMER");
    }
    void TearDown() override {
        Game().StartAtTitle();
        RemovePlayers();
        App().m_Game.Reset();
        platform::SeedRandom(1);
    }
    void RemovePlayers() {
        for (int guard = 0; guard < 50 && App().PlayerExists(0); ++guard) App().DeletePlayer(0);
        App().SelectPlayer(-1);
    }
    Vuzivedor& Town() { return *static_cast<Vuzivedor*>(App().GetState(kVuzivedorState)); }
    void SettleTown() {
        ASSERT_EQ(Game().State(), kVuzivedorState);
        ASSERT_TRUE(Game().StepUntil([&] { return !Town().IsAnimating(); }, 1000));
        if (App().m_pFactoryGuide != nullptr && App().m_pFactoryGuide->IsShown()) {
            App().m_pFactoryGuide->Close();
            Game().Step(60);
        }
    }
    int Profile(const char* key) { return App().GetProfileInt("COINS", key); }
};

TEST_F(TownGameTest, CoinsEarnedAtTheGateBuyTheBridge) {
    platform::SeedRandom(777);
    App().SetProfileInt(nullptr, "ShowSelfPlayingDemo", 1);
    App().SwitchToState(kVuzivedorState);
    SettleTown();
    App().SetProfileInt("COINS", "TotalCoins", 50);
    const int coinsBefore = 50;

    // The Gate selected with the mouse, then PLAY.
    LocationSelector& gate = Town().Highlights()[0];
    Game().MouseMove(gate.GetCenterX(), gate.GetCenterY());
    Game().Click(gate.GetCenterX(), gate.GetCenterY());
    ASSERT_EQ(Town().selected, town::kTheGate);
    ASSERT_TRUE(Game().StepUntil([&] { return !Town().IsSelectionFlying(); }, 200));
    KrButton& play = Town().PlayButton();
    Game().Click(play.GetCenterX(), play.GetCenterY());
    ASSERT_TRUE(Game().WaitForState(kPlayingState, 2000));
    Playing& playing = Game().InGame();
    ASSERT_EQ(playing.gameType, kArcadeGame);
    ASSERT_TRUE(Game().StepUntil([&] { return playing.playSubstate == Playing::kPlaying; }, 3000));

    // Merges by the mouse; when the rockons have not filled the stack after
    // a good while, it is topped up to its last place, as they would.
    game_testing::ScriptedPlayer player(Game(), playing);
    const bool lost = player.PlayUntil([&] { return App().m_Game.gameOver || player.MovesPlayed() >= 80; }, 20000);
    ASSERT_TRUE(lost);
    ASSERT_GE(player.MovesPlayed(), 20);
    if (!App().m_Game.gameOver) playing.SetStackHeight(6, true);
    ASSERT_TRUE(Game().StepUntil([&] { return App().m_Game.gameOver; }, 50));
    const int earned = Profile("CoinsEarnedThisGame");
    EXPECT_GT(App().m_Game.score, 0);

    // The done button: the score enters the table, the highscore screen
    // shows it, and its dialog leads to the town.
    KrOverlay& done = App().m_Overlays.GameOverDone;
    ASSERT_TRUE(Game().StepUntil([&] { return done.IsShown(); }, 400));
    Game().Step(5);
    Game().AnswerDialogs({1});
    Game().Click(done.GetCenterX(), done.GetCenterY());
    // A score that enters the table shows the highscore screen, which leads
    // to the town; otherwise the title follows and PLAY leads there.
    ASSERT_TRUE(Game().StepUntil([&] { return Game().State() == kVuzivedorState || Game().State() == kIntroState; },
                                 1000));
    if (Game().State() == kIntroState) {
        Game().Step(250);
        Game().Click(400, 377);
        ASSERT_TRUE(Game().WaitForState(kVuzivedorState, 1500));
    }
    SettleTown();

    // The town took the game's coins.
    EXPECT_EQ(Profile("TotalCoins"), coinsBefore + earned);
    EXPECT_EQ(Profile("CoinsEarnedThisGame"), 0);
    ASSERT_TRUE(Game().StepUntil([&] { return Town().Cash().shownCoins == coinsBefore + earned; }, 2000));

    // The shop: the bridge for 50 coins, bought with the mouse.
    Vuzivedor& t = Town();
    KrFontButton& shop = t.ShopButton();
    Game().Click(shop.GetCenterX(), shop.GetCenterY());
    ASSERT_TRUE(Game().StepUntil([&] { return t.shopMode && !t.IsAnimating(); }, 400));
    auto& slot = t.Slots()[0];
    ASSERT_EQ(slot.location, town::kGlorpBridge);
    Game().MouseMove(slot.button.GetCenterX(), slot.button.GetCenterY());
    Game().Click(slot.button.GetCenterX(), slot.button.GetCenterY());
    EXPECT_TRUE(t.purchaseMade);
    EXPECT_EQ(Profile("TotalCoins"), coinsBefore + earned - 50);
    EXPECT_TRUE(static_cast<TuzzlesBase&>(App()).GetProfileFlag(nullptr, "BOUGHT_LOC1"));
    ASSERT_TRUE(Game().StepUntil([&] { return t.shopMode && !t.IsAnimating(); }, 600));
    EXPECT_TRUE(t.Buildings()[town::kGlorpBridge].IsEnabled());
}

}  // namespace
