// A factory switch level played on the in-game screen: the switch cycle
// arms a switch when the chamber fills, and a thrown switch locks after the
// hold, however seldom the screen is drawn meanwhile.

#include <gtest/gtest.h>

#include "game/app/tuzzles_base.h"
#include "game/playing/level_end_rules.h"
#include "game/playing/playing.h"
#include "game/screen/progress_chamber.h"
#include "game/testing/game_harness.h"
#include "platform/random.h"

namespace {

using namespace LevelEndRules;

constexpr int kSwitchLevel = 8;

int ColumnIn(const Playing& playing, int state) {
    for (int c = 0; c < kSwitchColumns; ++c)
        if (SwitchStateAt(playing.switchWord, c) == state) return c;
    return -1;
}

class FactorySwitchesGameTest : public game_testing::GameTest {
protected:
    void TearDown() override {
        Game().StartAtTitle();
        platform::SeedRandom(1);
        GameTest::TearDown();
    }
};

TEST_F(FactorySwitchesGameTest, AThrownSwitchLocksAfterTheHoldEvenWithNoFrameDrawn) {
    struct Case {
        const char* how;
        int drawEvery;  // updates between frames; 0: none at all
    };
    for (const Case c : {Case{"no frame drawn", 0}, Case{"a frame every two updates", 2},
                         Case{"a frame every ten updates", 10}}) {
        SCOPED_TRACE(c.how);
        Playing& playing = Game().StartMode(kFactoryGame, kSwitchLevel);
        ASSERT_TRUE(Game().StepUntil([&] { return playing.playSubstate == Playing::kPlaying; }, 3000));
        Game().CloseFactoryGuide();
        ASSERT_EQ(playing.factorySubType, 2);
        Game().DrawEvery(c.drawEvery);

        // The chamber fills: after its hold the cycle arms a switch.
        playing.m_Chamber->ForceFull();
        ASSERT_TRUE(Game().StepUntil([&] { return ColumnIn(playing, kArmed) >= 0; }, 3000));
        const int column = ColumnIn(playing, kArmed);

        // A full tuzzle reaches the floor of that column and throws it; the
        // hold of 312 updates follows, then the lock falls for 50.
        playing.UpdateSwitch(column);
        Game().Step(312 + 50 + 5);
        EXPECT_EQ(SwitchStateAt(playing.switchWord, column), kLocked);
        Game().StartAtTitle();
    }
}

}  // namespace
