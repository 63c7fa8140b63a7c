// A factory switch level played on the in-game screen: the switch cycle
// arms a switch when the chamber fills, an armed switch waits for its throw
// and a thrown switch locks after the hold, however seldom the screen is
// drawn meanwhile.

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
    // The switch level started and played to its first armed switch (the
    // chamber forced full), drawing every drawEvery updates meanwhile: the
    // armed column, or -1 when the level did not get there.
    int ArmASwitch(int drawEvery) {
        Playing& playing = Game().StartMode(kFactoryGame, kSwitchLevel);
        if (!Game().StepUntil([&] { return playing.playSubstate == Playing::kPlaying; }, 3000)) return -1;
        Game().CloseFactoryGuide();
        if (playing.factorySubType != 2) {
            ADD_FAILURE() << "not a switch level: kind " << playing.factorySubType;
            return -1;
        }
        Game().DrawEvery(drawEvery);
        playing.m_Chamber->ForceFull();
        if (!Game().StepUntil([&] { return ColumnIn(playing, kArmed) >= 0; }, 3000)) return -1;
        return ColumnIn(playing, kArmed);
    }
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
        // The chamber fills: after its hold the cycle arms a switch.
        const int column = ArmASwitch(c.drawEvery);
        ASSERT_GE(column, 0);
        Playing& playing = Game().InGame();

        // A full tuzzle reaches the floor of that column and throws it; the
        // hold of 312 updates follows, then the lock falls for 50.
        playing.UpdateSwitch(column);
        Game().Step(312 + 50 + 5);
        EXPECT_EQ(SwitchStateAt(playing.switchWord, column), kLocked);
        Game().StartAtTitle();
    }
}

TEST_F(FactorySwitchesGameTest, AnArmedSwitchWaitsForItsThrowHoweverTheFramesFellWhileItRose) {
    struct Case {
        const char* how;
        int drawEvery;  // updates between frames while the switch rises; 0: none
    };
    for (const Case c : {Case{"no frame while it rose", 0}, Case{"a frame every twenty updates", 20},
                         Case{"a frame every ten updates", 10}, Case{"a frame every two updates", 2}}) {
        SCOPED_TRACE(c.how);
        const int column = ArmASwitch(c.drawEvery);
        ASSERT_GE(column, 0);
        Playing& playing = Game().InGame();

        // Five seconds of play with the screen drawn and no tuzzle sent down
        // the column: the switch stays armed, nothing else arms.
        Game().DrawEvery(2);
        for (int second = 0; second < 5; ++second) {
            Game().Step(125);
            ASSERT_EQ(SwitchStateAt(playing.switchWord, column), kArmed) << "after " << second + 1 << " s";
        }
        EXPECT_EQ(playing.m_SwitchArming, 1);
        EXPECT_EQ(ColumnIn(playing, kThrown), -1);

        // The level goes on: the real throw locks the column, and the next
        // full chamber arms another one.
        playing.UpdateSwitch(column);
        Game().Step(312 + 50 + 5);
        EXPECT_EQ(SwitchStateAt(playing.switchWord, column), kLocked);
        playing.m_Chamber->ForceFull();
        EXPECT_TRUE(Game().StepUntil([&] { return ColumnIn(playing, kArmed) >= 0; }, 3000));
        Game().StartAtTitle();
    }
}

}  // namespace
