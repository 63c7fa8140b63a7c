// The factory guide of the running program: the application makes the one
// guide and gives it its pictures after loading; the factory map, the town
// and the in-game screen open it with their pages, and its OK button grants
// the factory's trophies.

#include <gtest/gtest.h>

#include "game/app/awards.h"
#include "game/app/tuzzles_base.h"
#include "game/frontend/factory_intro_state.h"
#include "game/screen/factory_guide.h"
#include "game/testing/game_harness.h"

namespace {

// These are positions in Awards::Table(). FactoryIntroState grants by the same three numbers from
// constants of its own, so a reordered table has to be followed in both places.
constexpr int kAwardPowerOn = 9;
constexpr int kAwardFactoryComplete = 10;
constexpr int kAwardEverything = 11;

class FactoryGuideGameTest : public game_testing::OnePlayerGameTest {
protected:
    FactoryGuideGameTest() : OnePlayerGameTest("GUIDE") {}

    FactoryGuide& Guide() { return *App().m_pFactoryGuide; }
    // The cast is unchecked and relies on the state registered under kFactoryIntroState being a
    // FactoryIntroState.
    FactoryIntroState& Map() { return *static_cast<FactoryIntroState*>(App().GetState(kFactoryIntroState)); }
    // The guide has slid in and offers its OK button.
    bool WaitForOk() {
        return Game().StepUntil([&] { return Guide().IsShown() && Guide().button.IsShown(); }, 500);
    }
    // OK pressed; the guide slides out.
    void PressOk() { EXPECT_TRUE(Game().CloseFactoryGuide()); }
};

TEST_F(FactoryGuideGameTest, TheApplicationMakesTheOneGuideWithItsPictures) {
    ASSERT_EQ(App().m_pFactoryGuide, &App().m_FactoryGuide);
    EXPECT_TRUE(Guide().HasImage());
    EXPECT_EQ(Guide().GetTileCount(), 3);
    EXPECT_TRUE(Guide().button.HasImage());
    EXPECT_EQ(Guide().GetLayer(), Tuzzles::kFactoryGuideLayer);
    EXPECT_FALSE(Guide().IsShown());
}

TEST_F(FactoryGuideGameTest, TheFactoryMapFromTheTownTellsTheLevelsStoryAndOkGivesTheBackButton) {
    App().SwitchToState(kVuzivedorState);
    // A page left open here would let the IsShown check below pass even if the map opened nothing.
    if (Guide().IsShown()) Guide().Hide();  // the town's own page
    App().SwitchToState(kFactoryIntroState);
    ASSERT_TRUE(Guide().IsShown());
    EXPECT_EQ(Guide().page, 0) << "level 1's story from the town";
    // Entering the map disables the back button when it opens the guide, and the guide's OK
    // enables it again.
    EXPECT_FALSE(Map().BackButton().inputEnabled);
    ASSERT_TRUE(WaitForOk());
    const game_testing::Frame shown = Game().DrawFrame();
    PressOk();
    EXPECT_TRUE(Map().BackButton().inputEnabled);
    EXPECT_GT(shown.ShareChangedFrom(Game().DrawFrame(), KrRect{0, 300, 300, 600}), 0.2) << "the guide was drawn";
    // Level 1 is in group 0, for which the map's OK handler works out progress 0 and returns
    // before any grant.
    EXPECT_FALSE(App().GetAwards().IsEarned(kAwardPowerOn)) << "no trophy at level 1";
}

TEST_F(FactoryGuideGameTest, OkAfterThePowerRoomAndAfterTheLastLevelGrantsTheFactoryTrophies) {
    struct Case {
        int level;
        int completed;
        int page;
        int award;
    };
    // Each stored count is one short of the levels before the current one, so the map sees
    // progress: 7 < 8 for level 9 and 71 < 72 for level 73. With 8 or 72 stored, entering from
    // play would open no page and there would be no OK to press.
    for (const Case c : {Case{9, 7, 2, kAwardPowerOn}, Case{73, 71, 5, kAwardFactoryComplete}}) {
        SCOPED_TRACE(c.level);
        App().SetProfileInt(nullptr, "FactoryLevelsCompleted", c.completed);
        Game().StartMode(kFactoryGame, c.level);
        App().SwitchToState(kFactoryIntroState);  // the level was won
        ASSERT_TRUE(Guide().IsShown());
        EXPECT_EQ(Guide().page, c.page);
        ASSERT_TRUE(WaitForOk());
        EXPECT_FALSE(App().GetAwards().IsEarned(c.award));
        PressOk();
        EXPECT_TRUE(App().GetAwards().IsEarned(c.award));
        Game().StartAtTitle();
    }
    // The last trophy comes with the others.
    for (int award = 0; award < kAwardEverything; ++award) App().SetProfileFlag(nullptr, Awards::Table()[award].key);
    // Awards 0 to 10 are set and 11 is not, yet AllEarned holds: the final trophy is not part of
    // its own condition.
    EXPECT_TRUE(App().GetAwards().AllEarned());
    EXPECT_FALSE(App().GetAwards().IsEarned(kAwardEverything));
    // Level 73 has to count as fresh progress once more, or the guide would stay closed.
    App().SetProfileInt(nullptr, "FactoryLevelsCompleted", 71);
    Game().StartMode(kFactoryGame, 73);
    App().SwitchToState(kFactoryIntroState);
    ASSERT_TRUE(WaitForOk());
    PressOk();
    EXPECT_TRUE(App().GetAwards().IsEarned(kAwardEverything));
}

TEST_F(FactoryGuideGameTest, AFactoryLevelExplainsItselfTheFirstTimeAndHelpExplainsItAgain) {
    Playing& playing = Game().StartMode(kFactoryGame, 1);
    ASSERT_TRUE(WaitForOk()) << "the first sunshine level is explained";
    EXPECT_EQ(Guide().page, 400);
    EXPECT_TRUE(App().GetProfileFlag("HasPlayedBefore400"));
    PressOk();
    ASSERT_TRUE(Game().StepUntil([&] { return playing.playSubstate == Playing::kPlaying; }, 3000));
    // Sixty further updates give a repeated explanation time to appear before the check that there
    // is none.
    Game().Step(60);
    EXPECT_FALSE(Guide().IsShown()) << "once";
    Game().Click(playing.m_HelpButton.GetCenterX(), playing.m_HelpButton.GetCenterY());
    ASSERT_TRUE(WaitForOk()) << "HELP";
    EXPECT_EQ(Guide().page, 400);
    PressOk();
}

TEST_F(FactoryGuideGameTest, TheTownRemindsAPlayerWithCoinsToShopEveryFourthVisit) {
    App().SetProfileInt("COINS", "TotalCoins", 60);
    // The reminder is due on visits 0 and 4 and not on 1 to 3, so five visits are the fewest that
    // show it coming back.
    for (int visit = 0; visit < 5; ++visit) {
        SCOPED_TRACE(visit);
        App().SwitchToState(kVuzivedorState);
        EXPECT_EQ(Guide().IsShown(), visit % 4 == 0);
        if (Guide().IsShown()) {
            EXPECT_EQ(Guide().page, 6);
            Game().Step(120);
            ASSERT_TRUE(WaitForOk());
            PressOk();
        }
        // The counter goes up on every visit, whether or not the reminder was shown.
        EXPECT_EQ(App().GetProfileInt(nullptr, "ShoppingReminderCount"), visit + 1);
        // Leaving the town makes the next switch to it count as a new visit.
        App().SwitchToState(kIntroState);
    }
}

}  // namespace
