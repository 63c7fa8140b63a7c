// The lose tests of every mode, the "done" button's gate and the state a
// lost game goes to.

#include "game/playing/game_over_rules.h"

#include <gtest/gtest.h>

#include "game/app/tuzzles_base.h"

namespace {

using GameOverRules::LoseState;

// The defaults (time 1, stack 0, merge possible, input accepted, nothing moving) lose in no mode,
// so a row is lost only through what it changes itself.
LoseState Mode(int gameType) {
    LoseState s;
    s.gameType = gameType;
    return s;
}

TEST(GameOverRules, LoseTestPerMode) {
    struct Row {
        const char* what;
        LoseState state;
        bool lost;
    };
    // Takes the state by value and returns the changed copy, so speedyUp, factoryUp and karmaStuck
    // can each serve several rows without one row leaking into the next.
    auto with = [](LoseState s, auto change) {
        change(s);
        return s;
    };
    // The default state already stands for a full, still board, so running out of time is the one
    // change needed to lose.
    const LoseState speedyUp = with(Mode(kSpeedyGame), [](LoseState& s) { s.timeLeft = 0; });
    // A timer that has run past zero counts as up just as 0 does, hence -3 here and 0 for Speedy.
    const LoseState factoryUp = with(Mode(kFactoryGame), [](LoseState& s) { s.timeLeft = -3; });
    const LoseState karmaStuck = with(Mode(kKarmaGame), [](LoseState& s) { s.mergePossible = false; });
    // Most modes have a losing state and then the same state with one condition turned round. When
    // such a row comes out as not lost, that condition alone is the cause. The switch rows also
    // show that allSwitchesThrown saves the level only when factorySubType is 2; with 1 the same
    // flag changes nothing.
    const Row rows[] = {
        {"speedy time left", Mode(kSpeedyGame), false},
        {"speedy time up, board full and still", speedyUp, true},
        {"speedy time up, empty cell", with(speedyUp, [](LoseState& s) { s.emptyCell = true; }), false},
        {"speedy time up, pieces moving", with(speedyUp, [](LoseState& s) { s.itemsMoving = true; }), false},
        {"speedy time up, move under way", with(speedyUp, [](LoseState& s) { s.moveUnderWay = true; }), false},
        {"arcade stack 5", with(Mode(kArcadeGame), [](LoseState& s) { s.stackHeight = 5; }), false},
        {"arcade stack 6", with(Mode(kArcadeGame), [](LoseState& s) { s.stackHeight = 6; }), true},
        {"arcade ignores the timer", with(Mode(kArcadeGame), [](LoseState& s) { s.timeLeft = 0; }), false},
        {"factory time left", Mode(kFactoryGame), false},
        {"factory time up", factoryUp, true},
        {"factory time up, input closed", with(factoryUp, [](LoseState& s) { s.inputAccepted = false; }), false},
        {"factory time up, move under way", with(factoryUp, [](LoseState& s) { s.moveUnderWay = true; }), false},
        {"factory switch level, all thrown",
         with(factoryUp, [](LoseState& s) { s.factorySubType = 2, s.allSwitchesThrown = true; }), false},
        {"factory switch level, not all thrown", with(factoryUp, [](LoseState& s) { s.factorySubType = 2; }), true},
        {"factory goal level, switches ignored",
         with(factoryUp, [](LoseState& s) { s.factorySubType = 1, s.allSwitchesThrown = true; }), true},
        {"karma with a merge", Mode(kKarmaGame), false},
        {"karma without a merge", karmaStuck, true},
        {"karma without a merge, input closed", with(karmaStuck, [](LoseState& s) { s.inputAccepted = false; }),
         false},
        {"puzzle never", with(Mode(kPuzzleGame), [](LoseState& s) { s.mergePossible = false, s.timeLeft = 0; }),
         false},
    };
    for (const Row& row : rows) EXPECT_EQ(GameOverRules::IsLost(row.state), row.lost) << row.what;
}

TEST(GameOverRules, DoneButtonGate) {
    // The last three checks sit on the edges: x 299 is one short of left, y 440 equals bottom and
    // is outside, while (300, 400) is the corner that still belongs to the button.
    const KrRect done{300, 400, 400, 440};
    EXPECT_TRUE(GameOverRules::EndsGameOver(true, false, done, 350, 420));
    EXPECT_FALSE(GameOverRules::EndsGameOver(false, false, done, 350, 420));  // not shown yet
    EXPECT_FALSE(GameOverRules::EndsGameOver(true, true, done, 350, 420));    // busy cursor
    EXPECT_FALSE(GameOverRules::EndsGameOver(true, false, done, 299, 420));   // beside it
    EXPECT_FALSE(GameOverRules::EndsGameOver(true, false, done, 350, 440));
    EXPECT_TRUE(GameOverRules::EndsGameOver(true, false, done, 300, 400));
}

TEST(GameOverRules, WhereTheGameGoes) {
    struct Row {
        int gameType, score;
        bool qualifies;
        int state;
    };
    // The rows with score 0 pass qualifies as true on purpose: the score alone must keep the game
    // from the highscore screen. Factory and Puzzle qualify with 900 and still go elsewhere, as
    // they keep no table.
    const Row rows[] = {
        {kArcadeGame, 500, true, kHighscoreState}, {kArcadeGame, 500, false, kIntroState},
        {kArcadeGame, 0, true, kIntroState},       {kKarmaGame, 10, true, kHighscoreState},
        {kKarmaGame, 0, true, kIntroState},        {kSpeedyGame, 7, true, kHighscoreState},
        {kSpeedyGame, 0, true, kIntroState},       {kFactoryGame, 900, true, kFactoryIntroState},
        {kPuzzleGame, 900, true, kIntroState},
    };
    for (const Row& r : rows)
        EXPECT_EQ(GameOverRules::NextState(r.gameType, r.score, r.qualifies), r.state) << r.gameType << " " << r.score;
    EXPECT_EQ(GameOverRules::HighscoreMode(kPuzzleGame), -1);
    EXPECT_EQ(GameOverRules::HighscoreMode(kSpeedyGame), 2);
}

}  // namespace
