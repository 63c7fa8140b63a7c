/*
 * Checks the factory map from its parts up to the whole screen. The popup parser and the lamp
 * flash are tested alone, without a running application. The fixture then creates a fresh player,
 * stores a number of completed levels and enters the map by way of the town, so each test follows
 * from that one number. Since this route never counts as progress, the windows and lamps are seen
 * without flashes.
 */
#include <gtest/gtest.h>

#include <array>

#include "game/app/tuzzles_base.h"
#include "game/frontend/factory_intro_state.h"
#include "game/frontend/factory_popups.h"
#include "game/frontend/lamp_frame.h"
#include "game/screen/factory_guide.h"
#include "game/testing/game_harness.h"
#include "platform/random.h"

namespace {

using game_testing::GameTest;

TEST(FactoryPopups, ListsGiveAPagePerLevel) {
    // The entry for 80 is beyond the last level and ":4" names no level, so both are dropped. "5:"
    // has a level but no page and gives page 0. "2*4:1+1" shows that both sides may be sums: level
    // 8, page 2. That leaves levels 1, 5, 8 and 9.
    const factory_map::PopupList pages = factory_map::ParsePopupList("[1:2, 9 : 3, 80:1, :4, 5:, 2*4:1+1]");
    EXPECT_EQ(pages[1], 2);
    EXPECT_EQ(pages[9], 3);
    EXPECT_EQ(pages[5], 0);
    EXPECT_EQ(pages[8], 2);
    int set = 0;
    for (const int page : pages) set += page >= 0 ? 1 : 0;
    EXPECT_EQ(set, 4);
    // Without an opening bracket at the front and a closing one after it the whole list is
    // refused, even if an entry inside is well formed.
    for (const char* bad : {"", "1:2", "[1:2", "garbage", "]1:2["}) {
        const factory_map::PopupList none = factory_map::ParsePopupList(bad);
        for (const int page : none) EXPECT_EQ(page, -1) << bad;
    }
}

TEST(LampFrame, AFlashFromRestTogglesTwentyTimesWithShrinkingWaitsAndEndsOff) {
    LampFrame frame;
    frame.SetLevel(3);
    frame.StartFlash(false);
    std::vector<int> waits;
    int toggles = 0;
    bool on = frame.flashOn;
    int since = 0;
    // The flash takes 1 + 21 + 20 + ... + 3 = 229 updates. The remaining 171 show that it does not
    // start again.
    for (int update = 0; update < 400; ++update) {
        frame.Tick();
        ++since;
        if (frame.flashOn != on) {
            on = frame.flashOn;
            ++toggles;
            waits.push_back(since);
            since = 0;
        }
    }
    // An even number of toggles from off ends in off.
    EXPECT_EQ(toggles, 20);
    EXPECT_FALSE(frame.flashOn);
    // The first toggle comes at once; then waits of 20, 19, ... 2 updates
    // (each wait is the countdown plus the update that toggles).
    ASSERT_EQ(waits.size(), 20u);
    EXPECT_EQ(waits[0], 1);
    for (std::size_t i = 1; i < waits.size(); ++i) EXPECT_EQ(waits[i], 22 - static_cast<int>(i)) << i;
}

// A restart sets the period back to 20 but leaves the current countdown and the lit state alone,
// so the lamps do not jump in the middle of a wait.
TEST(LampFrame, AFlashStartedDuringAnotherKeepsTheRunningWait) {
    LampFrame frame;
    frame.StartFlash(true);
    for (int i = 0; i < 5; ++i) frame.Tick();
    const int countdown = frame.flashCountdown;
    const bool on = frame.flashOn;
    frame.StartFlash(true);
    EXPECT_EQ(frame.flashCountdown, countdown);
    EXPECT_EQ(frame.flashOn, on);
    EXPECT_EQ(frame.flashPeriod, 20);
}

class FactoryMapTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // Clears players that an earlier test may have left, so that FACTORY is the only one.
        Remove();
        App().CreatePlayer("FACTORY");
    }
    void TearDown() override {
        // Goes back to the title before the player is deleted, so the map is not left running
        // without its player.
        Game().StartAtTitle();
        Remove();
    }
    void Remove() {
        // Slot 0 is deleted again and again as the remaining players move up. The guard ends the
        // loop after 50 rounds should a deletion fail.
        for (int guard = 0; guard < 50 && App().PlayerExists(0); ++guard) App().DeletePlayer(0);
        App().SelectPlayer(-1);
    }
    FactoryIntroState& Map() { return *static_cast<FactoryIntroState*>(App().GetState(kFactoryIntroState)); }
    // From the town, as its PLAY on the Power Station does.  The tube
    // timers are kept as the map drew them, before the guide's story page
    // is read and closed (which takes updates of its own).
    void EnterFromTown(int completed) {
        App().SetProfileInt(nullptr, "FactoryLevelsCompleted", completed);
        App().SwitchToState(kVuzivedorState);
        App().SwitchToState(kFactoryIntroState);
        ASSERT_EQ(Game().State(), kFactoryIntroState);
        timersAtEntry_ = Map().TubeTimers();
        // The result is ignored because a level may have no page, in which case there is no guide
        // to close.
        Game().CloseFactoryGuide();
    }
    std::array<FactoryIntroState::TubeTimer, factory_map::kTubes> timersAtEntry_{};
    Overlays::FactorySet& Art() { return App().m_Overlays.Factory; }
};

TEST_F(FactoryMapTest, TheFirstVisitIsTheDarkPowerRoomWithTheSunshineButton) {
    EnterFromTown(0);
    FactoryIntroState& map = Map();
    EXPECT_EQ(map.Level(), 1);
    EXPECT_EQ(App().m_Game.level, 1);
    EXPECT_TRUE(Art().BackDark.IsShown());
    EXPECT_FALSE(Art().BackLit.IsShown());
    EXPECT_EQ(Art().PowerWindow.GetCurrentTile(), 0);
    EXPECT_EQ(map.MainFrame().Level(), 0);
    EXPECT_TRUE(map.KindButton(FactoryIntroState::kSunshine).IsShown());
    EXPECT_FALSE(map.KindButton(FactoryIntroState::kGoal).IsShown());
    EXPECT_EQ(map.KindButton(FactoryIntroState::kSunshine).GetCenter(), Art().PowerWindow.GetCenter());
    EXPECT_FALSE(Art().LeftTube.IsShown());
    EXPECT_FALSE(map.Treadmill().IsShown());
}

TEST_F(FactoryMapTest, FromTheTownAfterTheRedGroupTheRedWindowTurnsCompleteQuietly) {
    EnterFromTown(16);
    FactoryIntroState& map = Map();
    EXPECT_EQ(map.Level(), 17);
    EXPECT_FALSE(map.ProgressMade());
    EXPECT_TRUE(Art().BackLit.IsShown());
    // The window is still in its cross-fade of 375 updates, so the test asks for the tile it is
    // heading for and not the current one.
    EXPECT_EQ(Art().Room[0].TargetTile(), 2);
    EXPECT_EQ(map.WindowFrame(0).Level(), 8);
    // A period of 0 means that no flash was started: the window changes, but without the
    // celebration kept for a return from play.
    EXPECT_EQ(map.WindowFrame(0).flashPeriod, 0);
    EXPECT_EQ(map.WindowFrame(1).Level(), 0);
    // Level 17 is the first of group 2, whose window is Room[1].
    EXPECT_EQ(map.KindButton(FactoryIntroState::kSunshine).GetCenter(), Art().Room[1].GetCenter());
    EXPECT_TRUE(Art().LeftTube.IsShown());
    EXPECT_TRUE(map.Treadmill().IsShown());
    // One red walker comes after 125 updates; trains come every 1000-1375.
    EXPECT_EQ(map.Treadmill().colours, 1);
    Game().Step(125);
    EXPECT_EQ(map.Treadmill().count, 1);
    EXPECT_EQ(map.Treadmill().walkers[0].colour, 0);
    for (const auto& timer : timersAtEntry_) {
        EXPECT_GE(timer.countdown, 1000);
        EXPECT_LE(timer.countdown, 1375);
    }
}

TEST_F(FactoryMapTest, WithEveryLevelDoneNoKindButtonIsOfferedAndTrainsComeOften) {
    EnterFromTown(72);
    FactoryIntroState& map = Map();
    EXPECT_EQ(map.Level(), 73);
    for (int kind = 0; kind < 3; ++kind) {
        EXPECT_FALSE(map.KindButton(static_cast<FactoryIntroState::Kind>(kind)).IsShown());
    }
    // The first seven windows are set to the completed tile at once. The eighth is the group that
    // ended last and is still fading, hence the target tile below.
    for (int c = 0; c < 7; ++c) EXPECT_EQ(Art().Room[static_cast<std::size_t>(c)].GetCurrentTile(), 2) << c;
    EXPECT_EQ(Art().Room[7].TargetTile(), 2);
    for (const auto& timer : timersAtEntry_) {
        // The range is an eighth of the one after the red group: 1000 / 8 = 125 and 1375 / 8 = 171
        // in whole numbers.
        EXPECT_GE(timer.countdown, 125);
        EXPECT_LE(timer.countdown, 171);
    }
    // 200 updates cover the longest wait of 171.
    ASSERT_TRUE(Game().StepUntil([&] { return !App().m_ObjectList.empty(); }, 200));
    // Drops come in trains of five, and several tubes may start in the same update, so the count
    // is checked as a multiple.
    EXPECT_EQ(App().m_ObjectList.size() % 5, 0u);
}

TEST_F(FactoryMapTest, EscapeGoesBackToTheTown) {
    EnterFromTown(3);
    Game().TypeChar(27);
    ASSERT_TRUE(Game().WaitForState(kVuzivedorState, 200));
    EXPECT_TRUE(App().m_ObjectList.empty());
}

TEST_F(FactoryMapTest, LampCentresFollowTheLightingOrder) {
    EnterFromTown(0);
    LampFrame& frame = Map().MainFrame();
    // Pieces are numbered from 1 to 8. Numbers on either side give the point (0, 0).
    EXPECT_EQ(FramePieceCentre(frame, 0), (KrPoint{0, 0}));
    EXPECT_EQ(FramePieceCentre(frame, 9), (KrPoint{0, 0}));
    KrTiledOverlay& topLeft = frame.GetPart(KrToggleFrameOverlay::kTopLeft);
    KrTiledOverlay& left = frame.GetPart(KrToggleFrameOverlay::kLeftEdge);
    // The third lamp is the left piece, just below the top-left one.
    EXPECT_EQ(FramePieceCentre(frame, 3),
              (KrPoint{frame.GetX() + left.ScaledWidth() / 2, frame.GetY() + topLeft.ScaledHeight() + left.ScaledHeight() / 2}));
}

}  // namespace
