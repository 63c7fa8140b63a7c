/*
 * Checks the payment rules on plain values, with no game started. The tests call the functions
 * directly and share no state, so they can run in any order. They lean on the edges: both ends of
 * the coin range, payments on either side of a freeze step, song indices outside the list, and
 * gate conditions broken one at a time.
 */
#include "game/playing/payment_rules.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace PaymentRules;

TEST(PaymentRulesTest, CoinsAddUpAndStayWithinTheirRange) {
    EXPECT_EQ(CoinsAfter(0, 5, 1000), 5);
    EXPECT_EQ(CoinsAfter(12, 10, 1000), 22);
    EXPECT_EQ(CoinsAfter(998, 10, 1000), 1000);
    EXPECT_EQ(CoinsAfter(3, -5, 1000), 0);  // a refund never goes below nothing
    // The true sum is 4294967294. Wrapped to 32 bits it would be -2 and clamp to 0 instead of the
    // maximum.
    EXPECT_EQ(CoinsAfter(std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::max(),
                         std::numeric_limits<std::int32_t>::max()),
              std::numeric_limits<std::int32_t>::max());
}

TEST(PaymentRulesTest, SpeedyFreezeIsSetByPaymentsOfAThousandOrMore) {
    struct Row {
        int base, updates;
    };
    // 1249 and 1250 lie on either side of a step: 4 * 125 against 5 * 125.
    for (const Row& r : {Row{10, -1}, Row{999, -1}, Row{1000, 500}, Row{1249, 500}, Row{1250, 625}, Row{2500, 1250}})
        EXPECT_EQ(SpeedyFreezeUpdates(r.base), r.updates) << r.base;
}

TEST(PaymentRulesTest, MusicMovesOnEveryThirdLevelAndAlwaysInPuzzle) {
    for (int level = 1; level <= 10; ++level) {
        const bool every3 = level == 1 || level == 4 || level == 7 || level == 10;
        EXPECT_EQ(MusicMovesOn(kArcade, level), every3) << level;
        EXPECT_EQ(MusicMovesOn(kFactory, level), every3) << level;
        EXPECT_TRUE(MusicMovesOn(kPuzzle, level)) << level;
    }
    EXPECT_EQ(NextSong(0), 1);
    EXPECT_EQ(NextSong(2), 3);
    EXPECT_EQ(NextSong(3), 0);
    // An index outside the list, below or above, starts again at the first song.
    EXPECT_EQ(NextSong(-4), 0);
    EXPECT_EQ(NextSong(17), 0);
}

TEST(PaymentRulesTest, InputGateTruthTable) {
    EXPECT_TRUE(InputAllowed(GateState{}));
    GateState frenzy;
    frenzy.substate = 3;
    EXPECT_TRUE(InputAllowed(frenzy));
    // The flags keep their defaults, so the substate alone closes the gate.
    for (int substate : {0, 5, 6, 7, 8}) {
        GateState s;
        s.substate = substate;
        EXPECT_FALSE(InputAllowed(s)) << substate;
    }
    // Member pointers let one loop raise each flag on a fresh state; a flag added to GateState
    // needs an entry here to be covered.
    bool GateState::*flags[] = {&GateState::gameOver,     &GateState::settling,
                                &GateState::dropsPending, &GateState::itemsMoving,
                                &GateState::levelEndWaitRunning, &GateState::switchHoldRunning};
    for (auto flag : flags) {
        GateState s;
        s.*flag = true;
        EXPECT_FALSE(InputAllowed(s));
    }
}

TEST(PaymentRulesTest, HelpPageByModeAndLevelKind) {
    EXPECT_EQ(HelpPage(kFactory, kSunshine, 0), 400);
    EXPECT_EQ(HelpPage(kFactory, kGoalLevel, 0), 401);
    EXPECT_EQ(HelpPage(kFactory, kGoalLevel, 9), 410);
    // The switch sub-type takes the general formula, 3 * 100 + 111, and its goal kind is ignored.
    EXPECT_EQ(HelpPage(kFactory, kSwitch, 3), 411);
    EXPECT_EQ(HelpPage(kArcade, 0, 0), 111);
    EXPECT_EQ(HelpPage(kPuzzle, 0, 0), 211);
    EXPECT_EQ(HelpPage(kKarma, 0, 0), 311);
    EXPECT_EQ(HelpPage(kFactory, kGoalLevel, 40), 410);  // a damaged goal stays on a page that exists
}

TEST(PaymentRulesTest, OngoingTablesOfArcadeAndKarma) {
    EXPECT_EQ(OngoingTable(kArcade, false), "Arcade Ongoing");
    EXPECT_EQ(OngoingTable(kKarma, false), "Karma Ongoing");
    EXPECT_EQ(OngoingTable(kArcade, true), "Expert Arcade Ongoing");
    EXPECT_EQ(OngoingTable(kKarma, true), "Expert Karma Ongoing");
    EXPECT_EQ(OngoingTable(kSpeedy, false), "");
    EXPECT_EQ(OngoingTable(kPuzzle, true), "");
}

}  // namespace
