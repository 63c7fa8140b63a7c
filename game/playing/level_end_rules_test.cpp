// The level-end wait and the switch word of the Factory switch levels.

#include "game/playing/level_end_rules.h"

#include <gtest/gtest.h>

#include "game/app/tuzzles_base.h"

namespace {

using namespace LevelEndRules;

TEST(LevelEndRules, WaitsPerMode) {
    EXPECT_EQ(LevelEndWait(kFactoryGame), 375);
    EXPECT_EQ(LevelEndWait(kKarmaGame), 125);
    EXPECT_EQ(LevelEndWait(kSpeedyGame), 125);
    EXPECT_EQ(LevelEndWait(kPuzzleGame), 125);
    // Arcade has no case of its own and takes the default of 0.
    EXPECT_EQ(LevelEndWait(kArcadeGame), 0);
}

TEST(LevelEndRules, CompletionStartsTheWaitWhichEndsTheLevel) {
    PlayingBase::Countdown wait;
    EXPECT_EQ(StepLevelEnd(wait, false), WaitStep::Nothing);
    EXPECT_EQ(StepLevelEnd(wait, true), WaitStep::StartWait);
    // StepLevelEnd does not load the countdown, so the test does it as a caller would. A value of
    // 3 gives two Waiting answers, and the third update ends the level.
    wait.value = 3;
    // The completion no longer matters while the wait runs.
    EXPECT_EQ(StepLevelEnd(wait, false), WaitStep::Waiting);
    EXPECT_EQ(StepLevelEnd(wait, true), WaitStep::Waiting);
    EXPECT_EQ(StepLevelEnd(wait, false), WaitStep::LevelEnds);
    // The end is reported once; a further update without completion is back to Nothing.
    EXPECT_EQ(StepLevelEnd(wait, false), WaitStep::Nothing);
}

TEST(LevelEndRules, SwitchWord) {
    std::uint32_t word = 0;
    word = WithSwitchState(word, 0, kArmed);
    word = WithSwitchState(word, 5, kLocked);
    word = WithSwitchState(word, 2, kThrown);
    // Column 0 armed gives 0x0001, column 2 thrown gives 2 << 4 = 0x0020, and column 5 locked
    // gives 3 << 10 = 0x0C00.
    EXPECT_EQ(word, 0x0C21u);
    EXPECT_EQ(SwitchStateAt(word, 5), kLocked);
    EXPECT_EQ(SwitchStateAt(word, 1), kIdle);
    // Columns past 5 read as idle, and writing to one leaves the word unchanged.
    EXPECT_EQ(SwitchStateAt(word, 6), kIdle);
    EXPECT_EQ(WithSwitchState(word, 7, kLocked), word);
    // Writing idle must clear both bits of the locked column, which takes 0x0C00 away.
    word = WithSwitchState(word, 5, kIdle);
    EXPECT_EQ(word, 0x0021u);
    EXPECT_FALSE(AllSwitchesAtLeast(word, kArmed));
    EXPECT_TRUE(AllSwitchesAtLeast(kAllLocked, kLocked));
    // 0x0AAA is binary 10 in all six columns, so each switch is thrown and none is locked.
    EXPECT_TRUE(AllSwitchesAtLeast(0x0AAA, kThrown));
    EXPECT_FALSE(AllSwitchesAtLeast(0x0AAA, kLocked));
}

TEST(LevelEndRules, FirstColumnFromARandomStart) {
    // All columns are locked except 1 and 4, which leaves two idle columns to find.
    const std::uint32_t word = WithSwitchState(WithSwitchState(0x0FFF, 1, kIdle), 4, kIdle);
    EXPECT_EQ(FirstColumnInState(word, 0, kIdle), 1);
    EXPECT_EQ(FirstColumnInState(word, 2, kIdle), 4);
    // The search wraps round: it tries 5, then 0, then finds 1.
    EXPECT_EQ(FirstColumnInState(word, 5, kIdle), 1);
    EXPECT_EQ(FirstColumnInState(word, 3, kArmed), -1);
}

TEST(LevelEndRules, FullTuzzleIntoAColumn) {
    struct Row {
        const char* what;
        std::uint32_t word;
        int column;
        SwitchHit hit;
    };
    // The rows build on this word, so column 3 stays armed unless a row starts from 0.
    const std::uint32_t armed3 = WithSwitchState(0, 3, kArmed);
    const Row rows[] = {
        {"armed column throws", armed3, 3, SwitchHit::Throw},
        {"locked column rattles", WithSwitchState(armed3, 1, kLocked), 1, SwitchHit::Rattle},
        {"thrown column nothing", WithSwitchState(armed3, 2, kThrown), 2, SwitchHit::Nothing},
        {"idle while another is armed", armed3, 0, SwitchHit::WrongColumn},
        {"idle with nothing armed", 0, 0, SwitchHit::Nothing},
        {"idle, armed, two done", WithSwitchState(WithSwitchState(armed3, 1, kLocked), 2, kThrown), 0,
         SwitchHit::WrongColumn},
        {"idle, armed, three done",
         WithSwitchState(WithSwitchState(WithSwitchState(armed3, 1, kLocked), 2, kThrown), 4, kLocked), 0,
         SwitchHit::Nothing},
    };
    // The row's text is printed on failure, since the loop alone would not tell which case broke.
    for (const Row& r : rows) EXPECT_EQ(HitSwitch(r.word, r.column), r.hit) << r.what;
}

TEST(LevelEndRules, PuzzleSolvedWhenAllCoinsAndStill) {
    EXPECT_TRUE(IsPuzzleSolved(36, false));
    EXPECT_FALSE(IsPuzzleSolved(36, true));
    EXPECT_FALSE(IsPuzzleSolved(35, false));
}

}  // namespace
