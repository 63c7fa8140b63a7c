/*
 * Checks the merge rules as plain function calls, with no game started and no state shared between
 * the tests. Points run from the chain step through its multiplier and the level multiplier to a
 * clamped score. Bonuses run from the sizes before and after a merge to a decision, while a
 * separate table gives what each bonus pays. The expected numbers are written out by hand, so a
 * changed payout has to be changed here too.
 */
#include "game/playing/merge_rules.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace {

using namespace MergeRules;

TEST(MergeRulesTest, ChainMultiplierDoublesTheStepUpToFiftyAndIsOneAtTheStart) {
    struct Row {
        int step, multiplier;
    };
    // Step 25 is the first to reach the cap, 2 x 25 = 50. The largest int must give 50 as well, so
    // the step has to be limited before it is doubled, or the product overflows.
    for (const Row& r : {Row{0, 1}, Row{1, 2}, Row{2, 4}, Row{3, 6}, Row{24, 48}, Row{25, 50}, Row{26, 50},
                         Row{30, 50}, Row{std::numeric_limits<int>::max(), 50}, Row{-1, 1}, Row{-100, 1}})
        EXPECT_EQ(ChainMultiplier(r.step), r.multiplier) << "step " << r.step;
}

TEST(MergeRulesTest, AChainOfMergesPaysTenTwentyFortyTimesTheLevelMultiplier) {
    // The n-th merge of a move passes n - 1 as its step.
    EXPECT_EQ(Payment(kMergePoints, 0, 1), 10);
    EXPECT_EQ(Payment(kMergePoints, 1, 1), 20);
    EXPECT_EQ(Payment(kMergePoints, 2, 1), 40);
    // Step 3 gives a multiplier of 6, so 10 x 6 x 3 = 180.
    EXPECT_EQ(Payment(kMergePoints, 3, 3), 180);
    EXPECT_EQ(Payment(10, 30, 1), 500);
    EXPECT_EQ(Payment(10, 30, 2), 1000);
    EXPECT_EQ(Payment(1000, 0, 2), 2000);
}

TEST(MergeRulesTest, PaymentsAndScoresStayWithinThirtyTwoBits) {
    // The full product is about 1.07e14, so it needs 64-bit arithmetic before it is clamped.
    EXPECT_EQ(Payment(std::numeric_limits<int>::max(), 25, 1000), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(AddToScore(std::numeric_limits<std::int32_t>::max() - 5, 100), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(AddToScore(100, 25), 125);
    // 10 - 50 would be -40; the score stops at 0.
    EXPECT_EQ(AddToScore(10, -50), 0);
}

TEST(MergeRulesTest, BonusTableGivesPointsCoinsAndSound) {
    struct Row {
        Bonus bonus;
        int points, coins;
        const char* sound;
    };
    const char* rowcol = "states/playing/bonus/rowcolbonus.ogg";
    for (const Row& r : {Row{Bonus::kSuperGlorp, 1000, 5, "states/playing/bonus/superglorp.ogg"},
                         Row{Bonus::kMegaGlorp, 2500, 10, "states/playing/bonus/megaglorp.ogg"},
                         Row{Bonus::kBigMerge, 25, 0, "states/playing/tuzzle/bigmerge.ogg"},
                         Row{Bonus::kFullColumn, 2000, 10, rowcol}, Row{Bonus::kMiniColumn, 1000, 5, rowcol},
                         Row{Bonus::kFullRow, 1000, 10, rowcol}, Row{Bonus::kMiniRow, 500, 5, rowcol}}) {
        const BonusValue v = ValueOf(r.bonus);
        EXPECT_EQ(v.points, r.points);
        EXPECT_EQ(v.coins, r.coins);
        // Compares the text, since comparing the two pointers would test addresses.
        EXPECT_STREQ(v.sound, r.sound);
    }
}

TEST(MergeRulesTest, ChainAwardsAreFourToSevenForChainsOfFiveToTwenty) {
    ASSERT_EQ(kChainAwards.size(), 4u);
    for (std::size_t i = 0; i < kChainAwards.size(); ++i) {
        EXPECT_EQ(kChainAwards[i].award, static_cast<int>(i) + 4);
        EXPECT_EQ(kChainAwards[i].length, static_cast<int>(i + 1) * 5);
    }
}

TEST(MergeRulesTest, MergeBonusDecisionTable) {
    struct Row {
        const char* what;
        int mover, target, after;
        bool growth;
        int goal;
        MergeBonus expected;
    };
    // Expected values read glorpKind, bigMerge, bigMergeSprite, advanceGoal; {} means no glorp and
    // no bonus. Size 1 already counts as grown: 4 and 1 make a big merge, 0 and 3 do not. A glorp
    // is new only when the size is first reached, so 5 and 0 staying at 5 earn nothing.
    const Row rows[] = {
        {"two small tuzzles pay nothing more", 0, 0, 1, true, kNoGoal, {}},
        {"a grown pair pays the big merge with its sprite", 2, 3, 4, true, kNoGoal, {-1, true, true, false}},
        {"one grown piece is no big merge", 0, 3, 4, true, kNoGoal, {}},
        {"4 to 5 is a SuperGlorp, 25 points but no big-merge sprite", 4, 1, 5, true, kNoGoal, {0, true, false, false}},
        {"4 to 5 from a small piece: SuperGlorp alone", 0, 4, 5, true, kNoGoal, {0, false, false, false}},
        {"5 to 6 is a MegaGlorp", 5, 2, 6, true, kNoGoal, {1, true, false, false}},
        {"staying at 5 is no new SuperGlorp", 5, 0, 5, true, kNoGoal, {}},
        {"staying at 6 is no new MegaGlorp", 6, 3, 6, true, kNoGoal, {-1, true, true, false}},
        {"puzzle and frenzy: no SuperGlorp, the big merge still pays", 4, 2, 5, false, kNoGoal, {-1, true, true, false}},
        {"SUPER_GLORP goal counts a SuperGlorp", 4, 0, 5, true, kSuperGlorpGoal, {0, false, false, true}},
        {"SUPER_GLORP goal counts a MegaGlorp once", 5, 0, 6, true, kSuperGlorpGoal, {1, false, false, true}},
        {"MEGA_GLORP goal counts a MegaGlorp", 5, 0, 6, true, kMegaGlorpGoal, {1, false, false, true}},
        {"MEGA_GLORP goal ignores a SuperGlorp", 4, 0, 5, true, kMegaGlorpGoal, {0, false, false, false}},
        {"another goal counts nothing", 4, 0, 5, true, kRowColMini, {0, false, false, false}},
        {"no growth bonus, no goal step", 4, 0, 5, false, kSuperGlorpGoal, {}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(DecideMergeBonus(r.mover, r.target, r.after, r.growth, r.goal), r.expected) << r.what;
}

TEST(MergeRulesTest, ComboAnchorsOnTheOtherHalfOfTheBoardInRowOne) {
    // Columns 0 to 2 move three to the right, columns 3 to 5 two to the left: 2 becomes 5, 5
    // becomes 3.
    const int expected[6] = {3, 4, 5, 1, 2, 3};
    for (int c = 0; c < 6; ++c) EXPECT_EQ(ComboAnchorCell(c), (GridCell{expected[c], 1})) << "column " << c;
}

TEST(MergeRulesTest, TutorialExpectsTwoMergesAndNothingAfter) {
    EXPECT_TRUE(IsTutorialMerge(0, {2, 2}, {3, 2}));
    // Direction matters: the same two cells reversed are refused.
    EXPECT_FALSE(IsTutorialMerge(0, {3, 2}, {2, 2}));
    EXPECT_TRUE(IsTutorialMerge(1, {3, 2}, {4, 3}));
    EXPECT_FALSE(IsTutorialMerge(1, {2, 2}, {3, 2}));
    // From step 2 on a merge between any cells passes.
    EXPECT_TRUE(IsTutorialMerge(2, {0, 0}, {0, 1}));
}

}  // namespace
