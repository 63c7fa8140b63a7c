/*
 * Drives a clock placed in the grid update by update and checks its count, animations, sounds,
 * flying pieces and the time it pays. The numbers of updates follow from the animations: one to
 * start the first bulge, then 120 for each count. The recorded sounds are cleared before a step
 * whose own sounds are to be checked.
 */
#include "game/pieces/clock_bonus.h"

#include <gtest/gtest.h>

#include "game/pieces/testing/specials_fixture.h"

namespace {

using pieces_testing::SpecialsTest;

class ClockBonusTest : public SpecialsTest {
protected:
    ClockBonus& clock_ = Place<ClockBonus>(2, 1);
};

TEST_F(ClockBonusTest, ANewClockStartsWithBulge1AndEveryLaterBulgeIsBulge2) {
    EXPECT_FALSE(clock_.player.IsPlaying());
    clock_.Update();
    EXPECT_TRUE(clock_.player.IsPlaying("bulge1"));
    EXPECT_EQ(clock_.count, 30);
    // The first update only starts bulge1; 119 more leave it one short of its 120, and the next
    // one ends it.
    for (int i = 0; i < 119; ++i) clock_.Update();
    EXPECT_TRUE(clock_.player.IsPlaying("bulge1"));
    clock_.Update();
    EXPECT_EQ(clock_.count, 29);
    EXPECT_TRUE(clock_.player.IsPlaying("bulge2"));
    for (int i = 0; i < 120; ++i) clock_.Update();
    EXPECT_EQ(clock_.count, 28);
    EXPECT_TRUE(clock_.player.IsPlaying("bulge2"));
    EXPECT_FALSE(clock_.CanMergeWith(&Put(3, 1)));
}

TEST_F(ClockBonusTest, ItTickTocksEveryFiveAndBreaksAtZero) {
    std::vector<int> tickTocks;
    int broken = 0;
    // The count reaches 0 on update 1 + 30 * 120 = 3601, the last of this loop.
    for (int update = 1; update <= 1 + 30 * 120; ++update) {
        clock_.Update();
        for (const std::string& s : sounds) {
            if (s == ClockBonus::kTickTockSound) tickTocks.push_back(clock_.count);
            if (s == ClockBonus::kBrokenSound) broken = update;
        }
        sounds.clear();
    }
    EXPECT_EQ(tickTocks, (std::vector<int>{25, 20, 15, 10, 5, 0}));
    EXPECT_EQ(broken, 1 + 30 * 120);
    EXPECT_EQ(clock_.count, 0);
    EXPECT_TRUE(clock_.player.IsPlaying("break"));
    // The break has 37 frames of 4 updates, 148 in all.
    for (int i = 0; i < 148; ++i) clock_.Update();
    EXPECT_TRUE(clock_.player.IsPlaying("broke"));
    for (int i = 0; i < 500; ++i) clock_.Update();
    EXPECT_TRUE(clock_.player.IsPlaying("broke"));
    EXPECT_EQ(clock_.count, 0);
}

TEST_F(ClockBonusTest, ItIsRemovedAtTheFirstActAfterItsCountRunsOutEvenWhileBreaking) {
    clock_.Act();
    EXPECT_FALSE(clock_.dead);
    EXPECT_TRUE(bits.empty());
    // Stops ten updates into the break, well before it ends.
    for (int i = 0; i < 1 + 30 * 120 + 10; ++i) clock_.Update();
    ASSERT_TRUE(clock_.player.IsPlaying("break"));
    clock_.Act();
    EXPECT_TRUE(clock_.dead);
    ASSERT_EQ(bits.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(bits[i].strip, ClockBonus::kPiecePictures[i]);
        EXPECT_EQ(bits[i].x, clock_.CenterX());
        EXPECT_EQ(bits[i].y, clock_.CenterY() - (i == 0 ? 0 : 10));
        EXPECT_EQ(bits[i].strength, 1);
        EXPECT_EQ(bits[i].lifetime, 120);
        EXPECT_TRUE(bits[i].fading);
    }
}

TEST_F(ClockBonusTest, KillingARunningClockGrantsItsSecondsABrokenOneOnlyItsSound) {
    // 18 full counts off 30 leave 12.
    for (int i = 0; i < 1 + 18 * 120; ++i) clock_.Update();
    ASSERT_EQ(clock_.count, 12);
    sounds.clear();
    EXPECT_TRUE(clock_.Kill(2));
    EXPECT_EQ(sounds, std::vector<std::string>{ClockBonus::kDoneSound});
    // For column 2 and row 1 with squares of 80, x is 217 + 160 + 40 = 417, the middle of the
    // square, and y is 68 + 80 - 30 = 118, 30 above its top.
    EXPECT_EQ(playing.Take(), std::vector<std::string>{"AddTime 12 " + std::to_string(217 + 160 + 40) + " " +
                                                       std::to_string(68 + 80 - 30)});
    clock_.count = 0;
    sounds.clear();
    EXPECT_TRUE(clock_.Kill(2));
    EXPECT_EQ(sounds, std::vector<std::string>{ClockBonus::kDoneSound});
    EXPECT_TRUE(playing.Calls().empty());
}

}  // namespace
