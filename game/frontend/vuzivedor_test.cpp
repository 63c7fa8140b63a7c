#include "game/frontend/vuzivedor.h"

#include <gtest/gtest.h>

#include "game/app/tuzzles_base.h"
#include "game/pieces/playing_base.h"
#include "game/screen/factory_guide.h"
#include "game/testing/game_harness.h"

namespace {

using game_testing::OnePlayerGameTest;

// Each test plays with a new player in the town.
class TownTest : public OnePlayerGameTest {
protected:
    TownTest() : OnePlayerGameTest("TOWNIE") {}
    Vuzivedor& Town() { return *static_cast<Vuzivedor*>(App().GetState(kVuzivedorState)); }
    // Into the town, and through its opening slide.
    void EnterTown() {
        App().SwitchToState(kVuzivedorState);
        ASSERT_EQ(Game().State(), kVuzivedorState);
        ASSERT_TRUE(Game().StepUntil([&] { return !Town().IsAnimating(); }, 400));
        CloseGuide();
    }
    // From the title into the town, no place picked yet.
    void EnterTownWithNothingPicked() {
        Game().StartAtTitle();
        App().SetProfileInt(nullptr, "LastMapLocation", -1);
        EnterTown();
    }
    // The factory guide's shopping reminder, when it came, is answered.
    void CloseGuide() { Game().CloseFactoryGuide(); }
    void ClickOn(KrOverlay& o) { Game().Click(o.GetCenterX(), o.GetCenterY()); }
    void Press(EngineButton& button) {
        App().PostButtonRelease(&button);
        Game().Step();
    }
    int Coins() { return App().GetProfileInt("COINS", "TotalCoins"); }
    bool Flag(const char* key) { return static_cast<TuzzlesBase&>(App()).GetProfileFlag(nullptr, key); }
};

TEST_F(TownTest, ANewPlayerHasTheGateAndTheFirstTwoOffers) {
    EnterTown();
    Vuzivedor& t = Town();
    EXPECT_TRUE(t.locations[town::kTheGate].bought);
    EXPECT_TRUE(t.locations[town::kTheGate].selectable);
    EXPECT_FALSE(t.locations[town::kTheTemple].selectable);
    EXPECT_TRUE(t.locations[town::kGlorpBridge].forSale);
    EXPECT_TRUE(t.locations[town::kPowerStation].forSale);
    EXPECT_EQ(t.selected, -1);
    EXPECT_TRUE(t.FirstVisitInstructions().IsEnabled());
    // The temple's ruin stands where the temple will be.
    EXPECT_TRUE(t.BrokenBuildings()[0].IsEnabled());
    EXPECT_EQ(t.BrokenBuildings()[0].GetX(), 650);
    // The crowds: the far one 1, the near one 2 and the three fixed glorps.
    EXPECT_EQ(t.FarCrowd().Walkers().size(), 1u);
    EXPECT_EQ(t.NearCrowd().Walkers().size(), 5u);
    // The marker blinks over The Gate, not visited yet.
    EXPECT_EQ(t.MarkedLocation(), town::kTheGate);

    // PLAY before choosing a location asks for one.
    const int answered = Game().DialogsAnswered();
    Game().AnswerDialogs({1});
    Press(t.PlayButton());
    Game().Step(5);
    EXPECT_EQ(Game().DialogsAnswered(), answered + 1);
    EXPECT_EQ(Game().State(), kVuzivedorState);
}

TEST_F(TownTest, CoinsEarnedInTheLastGameAreAddedOnArrival) {
    App().SetProfileInt("COINS", "TotalCoins", 100);
    App().SetProfileInt("COINS", "CoinsEarnedThisGame", 37);
    App().SwitchToState(kVuzivedorState);
    EXPECT_EQ(Town().Cash().shownCoins, 100);
    EXPECT_EQ(Town().Cash().toAdd, 37);
    EXPECT_EQ(Coins(), 137);
    EXPECT_EQ(App().GetProfileInt("COINS", "CoinsEarnedThisGame"), 0);
    Game().Step(60 + 38 * 10);
    EXPECT_EQ(Town().Cash().shownCoins, 137);
}

TEST_F(TownTest, AHandEditedProfileOpensTheTownClamped) {
    App().SetProfileInt(nullptr, "LastMapLocation", 99);
    App().SetProfileInt(nullptr, "FactoryLevelsCompleted", 9999);
    App().SetProfileInt("COINS", "TotalCoins", -40);
    App().SetProfileInt("COINS", "CoinsEarnedThisGame", 2000000000);
    EnterTown();
    EXPECT_EQ(Town().selected, -1);
    EXPECT_EQ(Town().locations[town::kPowerStation].highlight, 11);
    EXPECT_GE(Coins(), 0);
    EXPECT_LE(Coins(), 999999999);
}

TEST_F(TownTest, ClickingTheGateSelectsItAndAQuickSecondClickPlays) {
    EnterTown();
    Vuzivedor& t = Town();
    LocationSelector& gate = t.Highlights()[0];
    const int x = gate.GetCenterX();
    const int y = gate.GetCenterY();
    Game().MouseMove(x, y);
    ASSERT_TRUE(gate.hovered);
    Game().Click(x, y);
    EXPECT_EQ(t.selected, town::kTheGate);
    EXPECT_EQ(App().GetProfileInt(nullptr, "LastMapLocation"), 0);
    EXPECT_TRUE(Flag("HasVistiedLocation_0"));
    EXPECT_FALSE(t.FirstVisitInstructions().IsEnabled());
    EXPECT_EQ(t.MarkedLocation(), -1);
    // The outline flies to the panel.
    ASSERT_TRUE(t.IsSelectionFlying());
    ASSERT_TRUE(Game().StepUntil([&] { return !t.IsSelectionFlying(); }, 100));
    // A slow second click does nothing.
    Game().MouseMove(x, y);
    Game().AdvanceClock(400);
    Game().Click(x, y);
    EXPECT_EQ(Game().State(), kVuzivedorState);
}

// "Click it twice": the second click on the picked place at a person's
// double-click pace starts its mode, also while its outline still flies
// from the first; slower clicks only pick it.
TEST_F(TownTest, TwoClicksOnAPlaceAtADoubleClicksPaceStartItsMode) {
    struct Case {
        const char* what;
        bool pickedBefore;
        std::uint32_t apartMs;
        bool starts;
    };
    const Case cases[] = {
        {"the second click while the outline flies", false, 200, true},
        {"two clicks on the place already picked", true, 200, true},
        {"a slow second click", false, 700, false},
        {"two slow clicks on the place already picked", true, 700, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EnterTownWithNothingPicked();
        Vuzivedor& t = Town();
        LocationSelector& gate = t.Highlights()[0];
        const int x = gate.GetCenterX();
        const int y = gate.GetCenterY();
        Game().MouseMove(x, y);
        if (c.pickedBefore) {
            Game().Click(x, y);
            ASSERT_TRUE(Game().StepUntil([&] { return !t.IsSelectionFlying(); }, 100));
            Game().Step(100);
            Game().MouseMove(x, y);
        }
        Game().Click(x, y);
        ASSERT_EQ(t.selected, town::kTheGate);
        const std::uint32_t first = Game().Now();
        Game().AdvanceClock(c.apartMs - 150);  // a click takes the rest
        Game().Click(x, y);
        const std::uint32_t apart = Game().Now() - first;
        ASSERT_NEAR(static_cast<double>(apart), c.apartMs, 40.0);
        EXPECT_EQ(t.IsSelectionFlying(), !c.pickedBefore) << "clicked " << apart << " ms apart";
        // A new player's first Arcade game starts with the demonstration.
        const bool started = Game().StepUntil([&] { return Game().State() != kVuzivedorState; }, 600);
        EXPECT_EQ(started, c.starts) << "clicked " << apart << " ms apart";
        if (started) {
            EXPECT_EQ(Game().State(), kTutorialState);
        }
    }
}

// A busy program takes both clicks of a double click in one update: they
// count as far apart as the player made them, not as they are handled.
TEST_F(TownTest, TwoClicksTakenTogetherCountAsFarApartAsTheyWereMade) {
    struct Case {
        const char* what;
        std::uint32_t apartMs;
        bool starts;
    };
    const Case cases[] = {
        {"a double click's pace", 200, true},
        {"slower than a double click", 700, false},
        {"faster than a click may follow another", 60, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EnterTownWithNothingPicked();
        Vuzivedor& t = Town();
        LocationSelector& gate = t.Highlights()[0];
        const std::uint32_t now = Game().Now();
        Game().ClicksTakenTogether(gate.GetCenterX(), gate.GetCenterY(), {now - c.apartMs, now});
        EXPECT_EQ(t.selected, town::kTheGate);
        const bool started = Game().StepUntil([&] { return Game().State() != kVuzivedorState; }, 600);
        EXPECT_EQ(started, c.starts);
    }
}

TEST_F(TownTest, TheShopSellsWhatTheCoinsAllowAndBuildsIt) {
    App().SetProfileInt("COINS", "TotalCoins", 50);
    EnterTown();
    Vuzivedor& t = Town();
    Press(t.ShopButton());
    ASSERT_TRUE(Game().StepUntil([&] { return t.shopMode && !t.IsAnimating(); }, 300));
    EXPECT_TRUE(Flag("HasBeenShopping"));
    auto& slots = t.Slots();
    EXPECT_EQ(slots[0].location, town::kGlorpBridge);
    EXPECT_EQ(slots[1].location, town::kPowerStation);
    EXPECT_FALSE(slots[2].visible);
    EXPECT_EQ(slots[0].button.Caption(), " 50$");
    EXPECT_EQ(slots[1].button.Caption(), "250$");

    // Hovering a slot shows its purchase popup.
    Game().MouseMove(slots[1].button.GetCenterX(), slots[1].button.GetCenterY());
    EXPECT_EQ(t.hovered, 1);
    EXPECT_TRUE(t.PurchasePopup().IsEnabled());

    // Too dear: refused with the message; nothing changes.
    const int answered = Game().DialogsAnswered();
    Game().AnswerDialogs({1});
    Press(slots[1].button);
    Game().Step(5);
    EXPECT_EQ(Game().DialogsAnswered(), answered + 1);
    EXPECT_EQ(Coins(), 50);
    EXPECT_TRUE(t.shopMode);

    // The bridge costs all 50: bought, built, and the shop comes back.
    Press(slots[0].button);
    EXPECT_TRUE(t.purchaseMade);
    EXPECT_EQ(Coins(), 0);
    EXPECT_TRUE(Flag("BOUGHT_LOC1"));
    ASSERT_TRUE(Game().StepUntil([&] { return t.construction != 0; }, 100));
    EXPECT_EQ(t.construction, Vuzivedor::kSmallConstruction);
    ASSERT_TRUE(Game().StepUntil([&] { return t.shopMode && !t.IsAnimating(); }, 400));
    EXPECT_EQ(t.Buildings()[town::kGlorpBridge].IsEnabled(), true);
    EXPECT_EQ(slots[0].location, 2);   // Bridge Lights
    EXPECT_EQ(slots[1].location, 3);   // The Temple
    EXPECT_EQ(slots[2].location, 14);  // Power Station; University waits
    EXPECT_TRUE(slots[2].visible);

    // Escape in the shop is BACK: the map comes back.
    Game().TypeChar(27);
    ASSERT_TRUE(Game().StepUntil([&] { return !t.shopMode && !t.IsAnimating(); }, 300));
}

TEST_F(TownTest, EscapeInTheShopTakesThePurchasePopupAwayWithTheShop) {
    App().SetProfileInt("COINS", "TotalCoins", 50);
    EnterTown();
    Vuzivedor& t = Town();
    Press(t.ShopButton());
    ASSERT_TRUE(Game().StepUntil([&] { return t.shopMode && !t.IsAnimating(); }, 300));
    auto& slot = t.Slots()[1];
    Game().MouseMove(slot.button.GetCenterX(), slot.button.GetCenterY());
    ASSERT_TRUE(t.PurchasePopup().IsEnabled());
    // The pointer stays on the slot.
    Game().TypeChar(27);
    Game().Step(1);
    EXPECT_NE(t.shopOut, 0) << "the shop slides out";
    EXPECT_FALSE(t.PurchasePopup().IsEnabled()) << "and its popup goes at once";
    EXPECT_EQ(t.hovered, -1);
    ASSERT_TRUE(Game().StepUntil([&] { return !t.shopMode && !t.IsAnimating(); }, 300));
    EXPECT_FALSE(t.PurchasePopup().IsEnabled()) << "the map shows no purchase popup";
}

TEST_F(TownTest, TheLastFactoryGroupBuildsTheRainbowImpAfterTheSlide) {
    App().SetProfileInt(nullptr, "FactoryLevelsCompleted", 64);
    auto* playing = dynamic_cast<PlayingBase*>(App().GetState(kPlayingState));
    ASSERT_NE(playing, nullptr);
    const int oldType = playing->gameType;
    playing->gameType = kFactoryGame;
    // On the factory map after its last level: every level done.
    App().SwitchToState(kFactoryIntroState);
    App().m_Game.level = 73;
    App().SwitchToState(kVuzivedorState);
    playing->gameType = oldType;
    EXPECT_EQ(App().GetProfileInt(nullptr, "FactoryLevelsCompleted"), 72);
    Vuzivedor& t = Town();
    EXPECT_EQ(t.constructionTarget, 22);
    EXPECT_EQ(t.construction, Vuzivedor::kBigConstruction);
    EXPECT_EQ(t.mapIn, Vuzivedor::kSlideUpdates);
    EXPECT_TRUE(Flag("BOUGHT_LOC22"));
    // The slide comes first, then the imp fades in, with clouds and tools.
    Game().Step(Vuzivedor::kSlideUpdates);
    EXPECT_EQ(t.construction, Vuzivedor::kBigConstruction);
    Game().Step(Vuzivedor::kBigConstruction / 2);
    EXPECT_FALSE(App().m_ObjectList.empty());
    ASSERT_TRUE(Game().StepUntil([&] { return t.construction == 0; }, 400));
    EXPECT_TRUE(t.locations[22].bought);
    App().m_Game.level = 1;
}

}  // namespace
