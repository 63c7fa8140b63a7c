// The in-game screen's level set-up and puzzle files over the shipped
// content, on the shared application: what each set-up writes into the
// screen's level state, and the board text on the real grid and pieces.

#include "game/playing/playing.h"

#include <gtest/gtest.h>

#include "game/pieces/tuzzle.h"
#include "game/playing/drop_records.h"
#include "game/playing/puzzle_files.h"
#include "game/testing/game_harness.h"

namespace {

// Runs the level set-ups on the application's own Playing object and compares the fields they
// leave behind with values from the shipped files. At chooses mode and level without setting
// anything up; most tests then call a set-up directly, which skips the reset in SetUpLevel, so
// Fresh has to empty the state first. The last test goes through SetUpLevel itself to check that
// reset. The session and the game type are saved before a test and put back after it.
class PlayingLevelDataTest : public game_testing::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // The application outlives the test, so whatever At changes has to be remembered here for
        // TearDown.
        saved_ = App().m_Game;
        playing_ = static_cast<Playing*>(App().GetState(kPlayingState));
        ASSERT_NE(playing_, nullptr);
        savedType_ = playing_->gameType;
        Fresh();
    }
    void TearDown() override {
        Fresh();
        playing_->gameType = savedType_;
        App().m_Game = saved_;
    }
    // The level lists and the parameters the set-ups write, emptied.
    void Fresh() {
        Playing& p = *playing_;
        p.grid.Clear();
        p.levelColours.clear();
        p.levelKinds.clear();
        p.dropQueue.clear();
        p.m_PeriodicKinds.clear();
        p.m_RockonDrops.clear();
        // Assigning through the base class resets just that part of Playing, and a field added to
        // LevelCounters or LevelFlags is covered without a change here.
        static_cast<LevelCounters&>(p) = LevelCounters{};
        static_cast<LevelFlags&>(p) = LevelFlags{};
    }
    Playing& P() { return *playing_; }
    void At(int type, int level, bool expert = false) {
        P().gameType = type;
        App().m_Game.level = level;
        App().m_Game.expert = expert;
    }

    Playing* playing_ = nullptr;
    GameSession saved_;
    int savedType_ = 0;
};

TEST_F(PlayingLevelDataTest, ArcadeLevelTwoFromTheShippedRockonTable) {
    At(kArcadeGame, 2);
    P().SetUpArcadeLevel();
    EXPECT_EQ(P().levelColours, (std::vector<std::int32_t>{0, 1, 4, 2, 6}));
    // An exact match works because Fresh emptied the list; ApplyLevelPlan appends the kinds to
    // what is there.
    EXPECT_EQ(P().levelKinds, (std::vector<std::int32_t>{DropKind::RainbowTuzzle}));
    EXPECT_EQ(P().m_GlorpQuota, 200);
    EXPECT_EQ(P().m_SpecialThreshold, 100);
    EXPECT_EQ(P().m_LevelTime, 3125);
    EXPECT_TRUE(P().m_LevelHasMovie);
    EXPECT_EQ(P().m_MovieNumber, 0);
    ASSERT_EQ(P().m_RockonDrops.size(), 1u);
    EXPECT_EQ(P().m_RockonDrops[0], MakeDrop(DropKind::RockonGrunt, 0, 5));
    EXPECT_EQ(P().m_RockonStep, 100);
}

TEST_F(PlayingLevelDataTest, ExpertArcadeLevelOneReadsKeyNine) {
    At(kArcadeGame, 1, true);
    P().SetUpArcadeLevel();
    EXPECT_EQ(P().m_GlorpQuota, 250);
    EXPECT_EQ(P().m_SpecialCount, 3);
    EXPECT_EQ(P().m_LevelTime, 1875);
    EXPECT_FALSE(P().m_LevelHasMovie);
    EXPECT_EQ(P().levelColours.size(), 7u);
    EXPECT_EQ(P().m_MinerCount, 1);
    EXPECT_EQ(P().m_RockonDrops.size(), 6u);
    EXPECT_EQ(P().m_RubberHelmetPercent, 40);
    EXPECT_EQ(P().m_MetalHelmetPercent, 55);
}

TEST_F(PlayingLevelDataTest, KarmaAndFactoryLevels) {
    At(kKarmaGame, 6);
    P().SetUpKarmaLevel();
    EXPECT_EQ(P().m_PeriodicStep, 30);
    EXPECT_EQ(P().m_PeriodicKinds, (std::vector<std::int32_t>{DropKind::Coin}));
    EXPECT_TRUE(P().m_RockonDrops.empty());

    // Needed between two set-ups in one test, or the kinds of the Karma level would still be in
    // the lists.
    Fresh();
    At(kFactoryGame, 9);
    P().SetUpFactoryLevel();
    EXPECT_TRUE(P().m_TutorialDone);
    // This is the time limit, which SetUpFactoryLevel stores in level; the level number stays 9 in
    // the session.
    EXPECT_EQ(P().level, 280);
    EXPECT_EQ(P().sunshineTarget, 3);
    EXPECT_EQ(P().m_SpecialStep, 28);
    EXPECT_EQ(P().levelKinds, (std::vector<std::int32_t>{DropKind::SunshineTuzzle}));
    EXPECT_EQ(P().levelColours.size(), 3u);

    Fresh();
    At(kFactoryGame, 12);  // KILL_ROCKONS of the red window: rockons of [LEVEL101]
    P().SetUpFactoryLevel();
    EXPECT_EQ(P().goalKind, 0);
    EXPECT_EQ(P().m_GoalTarget, 8);
    EXPECT_EQ(P().m_RockonStep, 14);
    EXPECT_EQ(P().m_RockonDrops.size(), 3u);
}

TEST_F(PlayingLevelDataTest, PuzzleFilesOfTheCurrentPuzzle) {
    At(kPuzzleGame, 1);
    // Lower bounds, so adding puzzles or patterns does not break the test.
    EXPECT_GE(P().CountPuzzles(), 24);
    EXPECT_GE(P().CountPatterns(), 6);
    P().ReadMaxScore();
    EXPECT_EQ(P().m_PuzzleMaxScore, 580);
    EXPECT_EQ(P().m_StarThresholds, (std::array<std::int32_t, 3>{96, 289, 482}));
    std::vector<std::string> hints;
    EXPECT_TRUE(P().CountHints(&hints));
    EXPECT_EQ(hints.size(), 1u);

    P().SetUpPuzzleLevel(1);
    EXPECT_TRUE(P().m_TutorialDone);
    // One drop for each cell of the six by six board. The index is the rows up from the bottom
    // times 6 plus the column, so 3 * 6 + 1 is row 5 - 3 = 2, column 1.
    ASSERT_EQ(P().dropQueue.size(), 36u);
    // Bottom row first: puzzle 1's three red tuzzles stand in row 2, columns 1..3.
    EXPECT_EQ(P().dropQueue[3 * 6 + 1], MakeDrop(DropKind::Tuzzle, 0, 4));
    EXPECT_EQ(P().dropQueue[0], MakeDrop(DropKind::Coin, kNoColour, 0));

    // A puzzle without a file of its own reads the fallback.
    At(kPuzzleGame, 999);
    std::string shown;
    P().OpenPuzzleIni(-1, &shown);
    EXPECT_EQ(shown, PuzzleFiles::kFallbackPuzzle);
}

TEST_F(PlayingLevelDataTest, BoardTextOnTheRealGrid) {
    // Six lines of 25 characters with their line breaks make 150, the length AddPuzzleUndoRecord
    // accepts.
    const std::string text =
        "n0r.n1g.n2b.n3y.n4o.n5w.\n"
        "n0R.   .   .h #.g #.w #.\n"
        "G #.c #.j #.e #.   .   .\n"
        "   .   .   .   .   .   .\n"
        "   .   .   .   .   .   .\n"
        "n0p.n0p.n0p.n0p.n0p.n0p.\n";
    P().TextToBoard(text);
    EXPECT_EQ(P().BoardToText(), text);
    // The column comes first: column 5 of row 0 is the cell n5w, and its digit 5 stands for an
    // amount of 6, one more than written.
    const auto* tuzzle = dynamic_cast<Tuzzle*>(P().grid.GetCell(5, 0));
    ASSERT_NE(tuzzle, nullptr);
    EXPECT_EQ(tuzzle->Amount(), 6);
    EXPECT_EQ(P().CellTextToPiece("g #")->GetType(), PieceType::RockonGrunt);
    EXPECT_EQ(P().CellTextToPiece("   "), nullptr);
}

TEST_F(PlayingLevelDataTest, SetUpLevelResetsThenSetsUpTheMode) {
    At(kSpeedyGame, 3);
    // Stale values are planted here, so a set-up that kept or appended to them would fail below.
    P().m_GlorpQuota = 999;
    P().levelColours = {6};
    P().SetUpLevel();
    EXPECT_EQ(P().playSubstate, Playing::kCountdown);
    EXPECT_EQ(P().m_LevelMultiplier, 4);
    EXPECT_EQ(P().m_SpeedyLevelTime, 40);
    EXPECT_EQ(P().m_ClockCount, 3);
    EXPECT_EQ(P().m_GlorpQuota, 200);
    EXPECT_TRUE(P().m_TargetsOn);
    EXPECT_EQ(P().levelColours, (std::vector<std::int32_t>{0, 1, 4, 2, 6}));

    // No Fresh in between: the multiplier of 4 and the Speedy lists must go through the reset in
    // SetUpLevel alone, as the Arcade branch does not write the multiplier.
    At(kArcadeGame, 1);
    P().SetUpLevel();
    EXPECT_EQ(P().m_LevelMultiplier, 1);
    EXPECT_EQ(P().m_GlorpQuota, 150);
    EXPECT_TRUE(P().levelKinds.empty());
    EXPECT_TRUE(P().m_RockonDrops.empty());
    EXPECT_TRUE(P().grid.items.empty());
}

}  // namespace
