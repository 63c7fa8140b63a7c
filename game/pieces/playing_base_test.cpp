/*
 * Checks what the play pieces see of the running game: its starting values, the per-level reset,
 * the phase test, the scrub slot list and the calls made through the abstract interface. The tests
 * work on the fixture's `playing` object, which notes the operations called on it as lines of text
 * that Take() hands back. Where elapsed times are compared, a manual clock makes the numbers
 * exact.
 */
#include "game/pieces/playing_base.h"

#include <gtest/gtest.h>

#include "game/pieces/testing/pieces_fixture.h"
#include "platform/clock.h"

namespace {

using pieces_testing::PiecesTest;

class PlayingBaseTest : public PiecesTest {};

TEST_F(PlayingBaseTest, StartsWithNoGameAndAnEmptyLevelBlock) {
    EXPECT_EQ(playing.gameType, PlayingBase::kNoGame);
    EXPECT_EQ(playing.level, 0);
    EXPECT_EQ(playing.factorySubType, 0);
    EXPECT_EQ(playing.goalKind, 0);
    EXPECT_EQ(playing.firstWord, 0);
    EXPECT_TRUE(playing.grid.items.empty());
    EXPECT_TRUE(playing.dropQueue.empty());
    EXPECT_EQ(playing.overlay.GetLayer(), 31);
    EXPECT_TRUE(playing.levelTimers[0].UsesEngineClock());
    // Timer 0 follows the engine's update counter, so the loop over the millisecond timers starts
    // at 1.
    for (int i = 1; i < PlayingBase::kLevelTimers; ++i) EXPECT_FALSE(playing.levelTimers[i].UsesEngineClock());
    for (const KrTickCount& t : playing.levelTimers) EXPECT_TRUE(t.IsRegistered());
    for (const auto& c : playing.countdowns) EXPECT_EQ(c.value, 0);
    EXPECT_FALSE(playing.IsSubstate());
    EXPECT_EQ(Pieces::Playing(), &playing);
}

TEST_F(PlayingBaseTest, ResetLevelCountersEmptiesTheLevelBlock) {
    playing.levelColours = {0, 1, 2};
    playing.levelKinds = {1, 7};
    playing.dropQueue.push_back({DropKind::Tuzzle, kRed, 0, 0});
    playing.countdowns[2] = {40, true};
    playing.ResetLevelCounters();
    EXPECT_TRUE(playing.levelColours.empty());
    EXPECT_TRUE(playing.levelKinds.empty());
    EXPECT_TRUE(playing.dropQueue.empty());
    EXPECT_EQ(playing.countdowns[2].value, 0);
    EXPECT_FALSE(playing.countdowns[2].on);
}

TEST_F(PlayingBaseTest, TheClocksThePiecesReadCountFromTheLevelStart) {
    platform::ScopedManualClock clock(1000);
    PlayingBase& late = playing;
    // A level that starts long after the program did: the antics, the idle
    // extras and the time since the last merge start from the level.
    clock->Advance(600000);
    late.ResetLevelCounters();
    // Only this step may show in the timers. The 600000 passed before the reset must leave no
    // trace in them.
    clock->Advance(250);
    EXPECT_EQ(late.levelClock.Elapsed(), 250u);
    EXPECT_EQ(late.mergeTimer.Elapsed(), 250u);
    EXPECT_EQ(late.playTimer.Elapsed(), 250u);
    for (int i = 1; i < PlayingBase::kLevelTimers; ++i)
        EXPECT_EQ(late.levelTimers[static_cast<std::size_t>(i)].Elapsed(), 250u) << i;
}

TEST_F(PlayingBaseTest, PhaseIsActiveWhilePlayingOrInTheTimedEndRound) {
    // The range runs past 8, the highest substate the header names, so values next to 2 and 3 and
    // unused ones are tried too.
    for (int substate = 0; substate < 10; ++substate) {
        playing.playSubstate = substate;
        EXPECT_EQ(playing.IsPhaseActive(), substate == 2 || substate == 3) << substate;
    }
}

TEST_F(PlayingBaseTest, FreeScrubSlotTakesTheSlotOffTheList) {
    // Slot 3 is listed twice: one call removes both entries and keeps the order of the rest.
    // Freeing slot 9, which is not listed, changes nothing.
    playing.scrubSlots = {3, 5, 3, 8};
    playing.FreeScrubSlot(3);
    EXPECT_EQ(playing.scrubSlots, (std::vector<std::int32_t>{5, 8}));
    playing.FreeScrubSlot(9);
    EXPECT_EQ(playing.scrubSlots.size(), 2u);
}

TEST_F(PlayingBaseTest, PiecesReachTheGameOnlyThroughItsOperations) {
    PlayingBase& game = *Pieces::Playing();
    TestItem& item = Put(1, 2);
    game.AddPoints(25, 1, true, 300, 200);
    game.AddCoins(5, 1);
    game.ShowCombo(0, 3, kBlue);
    game.ShakeCauldra(2.5f, nullptr);
    game.SmashCell(GridCell{4, 5});
    game.ShowPopupImage(item);
    playing.growAnswer = true;
    EXPECT_TRUE(game.GrowTuzzleAt(1, 2));
    game.SetStackHeight(3, true);
    // Bools are noted as 1 and a null sound as "silent". Take() also empties the record, which the
    // last check relies on.
    EXPECT_EQ(playing.Take(), (std::vector<std::string>{"AddPoints 25 1 1 300 200", "AddCoins 5 1", "ShowCombo 0 3 2",
                                                         "ShakeCauldra 2.5 silent", "SmashCell 4 5",
                                                         "ShowPopupImage 1 2", "GrowTuzzleAt 1 2",
                                                         "SetStackHeight 3 1"}));
    EXPECT_TRUE(playing.Calls().empty());
}

}  // namespace
