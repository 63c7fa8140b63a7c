// The in-game screen's own rule tables and the shared utilities, without an
// application.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/widgets/kr_cursor.h"
#include "foundation/files/memory_file.h"
#include "foundation/files/save_stream.h"
#include "game/app/tuzzles_base.h"
#include "game/playing/playing.h"
#include "game/playing/playing_utils.h"

namespace {

// Checks the in-game screen's rule tables and its helper functions without starting the
// application. The rule tests call static functions of Playing with plain numbers and compare
// labels, pages, delays, pictures, bonuses and layouts. The list tests save into a memory file,
// look at the size of the bytes and load them back, some of them damaged on purpose. The remaining
// tests step countdowns, pick strings, filter objects and drive a cursor object directly.
TEST(PlayingRulesTest, LevelLabels) {
    struct Case {
        int type, subType, level;
        std::string text;
        int placement;
    };
    const std::string speedy3 = std::string("LEVEL\n3\n") + char(64) + char(36);
    const std::string speedy9 = std::string("LEVEL\n9\n") + char(64) + char(38);
    for (const Case& c : {Case{kArcadeGame, 0, 1, "LEVEL\n1", 220}, Case{kKarmaGame, 0, 12, "LEVEL\n12", 220},
                          Case{kPuzzleGame, 0, 7, "PUZZLE\n7", 220}, Case{kSpeedyGame, 0, 1, "LEVEL\n1", 220},
                          Case{kSpeedyGame, 0, 3, speedy3, 160}, Case{kSpeedyGame, 0, 9, speedy9, 160},
                          Case{kFactoryGame, 0, 5, "SUN\nLEVEL", 220}, Case{kFactoryGame, 1, 11, "GOAL\n2", 220},
                          Case{kFactoryGame, 2, 8, "SWITCH\nLEVEL", 180},
                          Case{kFactoryGame, 2, 9, "RED\nSWITCH\nLEVEL", 180},
                          Case{kFactoryGame, 2, 57, "PINK\nSWITCH\nLEVEL", 180},
                          Case{kFactoryGame, 2, 72, "RAINBOW\nSWITCH\nLEVEL", 180}}) {
        const Playing::LevelLabel label = Playing::LevelLabelFor(c.type, c.subType, c.level);
        EXPECT_EQ(label.text, c.text) << c.type << " " << c.level;
        EXPECT_EQ(label.placement, c.placement) << c.type << " " << c.level;
    }
}

TEST(PlayingRulesTest, FactoryGuidePagesAndStartDelays) {
    // Subtype 0 has one page, so the 7 beside it has no effect. Subtype 1 adds its second number
    // to 401, which makes 2 into 403 and 9 into 410; subtype 2 follows with 411.
    EXPECT_EQ(Playing::FactoryGuidePage(0, 7), 400);
    EXPECT_EQ(Playing::FactoryGuidePage(1, 0), 401);
    EXPECT_EQ(Playing::FactoryGuidePage(1, 2), 403);
    EXPECT_EQ(Playing::FactoryGuidePage(1, 9), 410);
    EXPECT_EQ(Playing::FactoryGuidePage(2, 3), 411);
    EXPECT_EQ(Playing::StartDelayMs(kArcadeGame), 375u);
    EXPECT_EQ(Playing::StartDelayMs(kPuzzleGame), 375u);
    EXPECT_EQ(Playing::StartDelayMs(kFactoryGame), 375u);
    EXPECT_EQ(Playing::StartDelayMs(kKarmaGame), 250u);
    EXPECT_EQ(Playing::StartDelayMs(kSpeedyGame), 250u);
}

TEST(PlayingRulesTest, FactoryBackgroundValues) {
    struct Case {
        const char* value;
        const char* path;
    };
    // Upper and lower case count alike and text after the digit is ignored. A missing digit, 0 or
    // 9 falls back to picture 1, and a value that is neither arcade nor speedy, even the cut-off
    // "ARC", gives the puzzle picture.
    for (const Case& c : {Case{"ARCADE3", "background/arcade3_888.jp2"}, Case{"arcade9", "background/arcade1_888.jp2"},
                          Case{"Speedy6x", "background/speedy6_888.jp2"}, Case{"SPEEDY", "background/speedy1_888.jp2"},
                          Case{"ARCADE0", "background/arcade1_888.jp2"}, Case{"PUZZLE", "background/puzzle_888.jp2"},
                          Case{"", "background/puzzle_888.jp2"}, Case{"ARC", "background/puzzle_888.jp2"}}) {
        EXPECT_EQ(Playing::BackgroundPathFromValue(c.value), c.path) << c.value;
    }
}

TEST(PlayingRulesTest, LevelBackgroundsChangeEveryThreeLevelsAndRepeatAfterEighteen) {
    EXPECT_EQ(Playing::LevelBackgroundPath(kArcadeGame, 1), "background/arcade1_888.jp2");
    EXPECT_EQ(Playing::LevelBackgroundPath(kArcadeGame, 3), "background/arcade1_888.jp2");
    // Level 4 opens the second group of three: (4 - 1) / 3 = 1, so picture 2. Level 19 makes (19 -
    // 1) / 3 = 6, which wraps round the six pictures to the first.
    EXPECT_EQ(Playing::LevelBackgroundPath(kArcadeGame, 4), "background/arcade2_888.jp2");
    EXPECT_EQ(Playing::LevelBackgroundPath(kArcadeGame, 18), "background/arcade6_888.jp2");
    EXPECT_EQ(Playing::LevelBackgroundPath(kArcadeGame, 19), "background/arcade1_888.jp2");
    // Karma levels borrow the speedy pictures: level 7 lies in the third group.
    EXPECT_EQ(Playing::LevelBackgroundPath(kKarmaGame, 7), "background/speedy3_888.jp2");
    EXPECT_EQ(Playing::LevelBackgroundPath(kSpeedyGame, 1), "background/speedy1_888.jp2");
    EXPECT_EQ(Playing::LevelBackgroundPath(kPuzzleGame, 40), "background/puzzle_888.jp2");
}

TEST(PlayingRulesTest, SpeedyWinJingleRisesWithTheLevelUpToTheLimit) {
    EXPECT_EQ(Playing::WinJingleFrequency(1, 22050), 22050);
    // Each level after the first adds 4000 to the sound's own rate.
    EXPECT_EQ(Playing::WinJingleFrequency(2, 44000), 48000);
    EXPECT_EQ(Playing::WinJingleFrequency(3, 44000), 52000);
    // Level 15 reaches the limit exactly: 44000 + 14 * 4000 = 100000. The next case shows that far
    // higher levels stay there.
    EXPECT_EQ(Playing::WinJingleFrequency(15, 44000), 100000);
    EXPECT_EQ(Playing::WinJingleFrequency(100000, 44000), 100000);
    // A sound that cannot tell its own rate counts as 44000.
    EXPECT_EQ(Playing::OwnFrequency(nullptr), 44000);
}

TEST(PlayingRulesTest, AFactoryLevelLeadsToTheTownAtGroupBoundariesAndElseToTheMap) {
    for (int completed = 1; completed <= 72; ++completed) {
        // The town comes after levels 16, 24 and so on up to 64. The multiples 8 and 72 lie
        // outside that range and lead to the map.
        const bool town = completed % 8 == 0 && completed >= 16 && completed <= 64;
        // The function takes the level about to be played, not the one just finished, hence the
        // plus one.
        EXPECT_EQ(Playing::FactoryNextState(completed + 1), town ? kVuzivedorState : kFactoryIntroState) << completed;
    }
}

TEST(PlayingRulesTest, PuzzleStars) {
    const std::array<std::int32_t, 3> t{100, 200, 300};
    // The result is one more than the number of thresholds reached, so it starts at 1 and ends at
    // 4.
    EXPECT_EQ(Playing::PuzzleStarsFor(0, t), 1);
    EXPECT_EQ(Playing::PuzzleStarsFor(99, t), 1);
    // Meeting a threshold exactly is enough: 99 still gives 1, 100 gives 2.
    EXPECT_EQ(Playing::PuzzleStarsFor(100, t), 2);
    EXPECT_EQ(Playing::PuzzleStarsFor(250, t), 3);
    EXPECT_EQ(Playing::PuzzleStarsFor(300, t), 4);
}

TEST(PlayingRulesTest, ChainDisplaysOnlyForAwardsNotYetEarned) {
    EXPECT_EQ(Playing::ChainDisplayLengths([](int) { return false; }), (std::vector<int>{5, 10, 15, 20}));
    // The callback is asked with award numbers, not chain lengths: having award 5 removes the
    // display for length 10 and leaves the one for length 5.
    EXPECT_EQ(Playing::ChainDisplayLengths([](int award) { return award == 5; }), (std::vector<int>{5, 15, 20}));
    EXPECT_TRUE(Playing::ChainDisplayLengths([](int) { return true; }).empty());
}

TEST(PlayingRulesTest, LevelEndBonuses) {
    struct Case {
        int type, subType, level, coins;
        std::string text;
        int size;
    };
    // Arcade and speedy levels pay no coins here, and in these cases texts of three lines use size
    // 180 while those of two lines use 220.
    for (const Case& c : {Case{kArcadeGame, 0, 3, 0, "LEVEL\nUP!", 220}, Case{kSpeedyGame, 0, 3, 0, "LEVEL\nUP!", 220},
                          Case{kFactoryGame, 0, 1, 50, "SUN\nPOWER\nFILLED!", 180},
                          Case{kFactoryGame, 1, 2, 20, "WELL\nDONE!", 220},
                          Case{kFactoryGame, 2, 8, 50, "MAIN\nPOWER\nON!", 180},
                          Case{kFactoryGame, 2, 16, 50, "RED\nMACHINE\nFIXED!", 180}}) {
        const Playing::LevelEndBonus bonus = Playing::LevelEndBonusFor(c.type, c.subType, c.level);
        EXPECT_EQ(bonus.coins, c.coins) << c.type << " " << c.level;
        EXPECT_EQ(bonus.text, c.text) << c.type << " " << c.level;
        EXPECT_EQ(bonus.size, c.size) << c.type << " " << c.level;
    }
}

TEST(PlayingRulesTest, ModeLayouts) {
    struct Case {
        int type, subType, cauldra;
        KrPoint score, menu;
        std::string floor2;
    };
    // Karma shares the arcade layout in full. The switch cauldra has an empty second floor path,
    // and the small shifts in the score and menu positions are part of what is checked.
    for (const Case& c :
         {Case{kArcadeGame, 0, Playing::kNormalCauldra, {21, 41}, {92, 508}, "states/playing/cauldra/floor_front.png"},
          Case{kKarmaGame, 0, Playing::kNormalCauldra, {21, 41}, {92, 508}, "states/playing/cauldra/floor_front.png"},
          Case{kPuzzleGame, 0, Playing::kPuzzleCauldra, {26, 41}, {87, 508}, "states/playing/cauldra/floor_front.png"},
          Case{kFactoryGame, 0, Playing::kWiresCauldra, {25, 42}, {92, 508},
               "states/playing/factory/wires_cauldra/funnels_front.png"},
          Case{kFactoryGame, 1, Playing::kGoalCauldra, {16, 43}, {87, 509}, "states/playing/cauldra/floor_front.png"},
          Case{kFactoryGame, 2, Playing::kSwitchCauldra, {25, 45}, {92, 508}, ""}}) {
        const Playing::ModeLayout layout = Playing::ModeLayoutFor(c.type, c.subType);
        EXPECT_EQ(layout.cauldra, c.cauldra) << c.type << " " << c.subType;
        EXPECT_EQ(layout.score, c.score) << c.type << " " << c.subType;
        EXPECT_EQ(layout.menu, c.menu) << c.type << " " << c.subType;
        EXPECT_EQ(layout.floor2, c.floor2) << c.type << " " << c.subType;
    }
}

// ---- Utilities.

// Saves into memory, then loads the bytes back.
std::vector<std::uint8_t> SavedBytes(const std::function<bool(SaveStream)>& save) {
    FileHandle file = KrMemoryFile::Open();
    // The second argument of SaveStream chooses the direction: false saves, true loads, as in
    // Reading below. A failed save is reported but the bytes written so far are still returned.
    EXPECT_TRUE(save(SaveStream(file, false)));
    // The cast holds because the handle was opened as a memory file just above. The bytes are
    // returned by value, so they outlast the handle.
    return static_cast<KrMemoryFile*>(file.Get())->Bytes();
}
SaveStream Reading(const std::vector<std::uint8_t>& bytes) { return SaveStream(KrMemoryFile::Open(bytes), true); }

std::vector<std::uint8_t> Words(const std::vector<std::int32_t>& words) {
    // Writes bare numbers with no count of its own, which lets a test put a wrong count in front
    // of a list.
    return SavedBytes([&](SaveStream out) {
        for (std::int32_t w : words) {
            if (!Kr::SerializeValue(w, out)) return false;
        }
        return true;
    });
}

TEST(PlayingUtilsTest, IntListsRoundTripAndAnEmptyListIsOneZeroCount) {
    for (const std::vector<std::int32_t>& values :
         {std::vector<std::int32_t>{}, std::vector<std::int32_t>{3, -1, 0x7FFFFFFF}}) {
        std::vector<std::int32_t> list = values;
        const std::vector<std::uint8_t> bytes =
            SavedBytes([&](SaveStream out) { return PlayingUtils::SerializeIntList(list, out); });
        // Four bytes for the count and four for each value: three values take 16 bytes, an empty
        // list 4.
        EXPECT_EQ(bytes.size(), 4 + 4 * values.size());
        // Starts with other contents, so the comparison also proves that loading replaces the old
        // list and does not add to it.
        std::vector<std::int32_t> back{9, 9};
        ASSERT_TRUE(PlayingUtils::SerializeIntList(back, Reading(bytes)));
        EXPECT_EQ(back, values);
    }
}

TEST(PlayingUtilsTest, DamagedListsLoadEmptyAndFail) {
    // A count beyond the bytes left, a negative count, a count beyond the cap.
    for (const std::vector<std::int32_t>& words : {std::vector<std::int32_t>{3, 1, 2}, std::vector<std::int32_t>{-1},
                                                   std::vector<std::int32_t>{PlayingUtils::kMaxListCount + 1}}) {
        // Filled beforehand, so that the empty result shows the failed load cleared it. In the
        // first case the count promises 3 values but just 2 follow.
        std::vector<std::int32_t> back{7};
        EXPECT_FALSE(PlayingUtils::SerializeIntList(back, Reading(Words(words)))) << words[0];
        EXPECT_TRUE(back.empty());
    }
}

TEST(PlayingUtilsTest, ChainCellsAreTwentyFourBytes) {
    std::vector<ChainBonusDisplay::Cell> cells{{3, 1.5, 175, 58}, {0, 1.0, 255, 138}};
    const std::vector<std::uint8_t> bytes =
        SavedBytes([&](SaveStream out) { return PlayingUtils::SerializeChainCellList(cells, out); });
    // Two cells make 4 + 2 * 24 = 52 bytes. A change of this size would change the layout of saved
    // data.
    EXPECT_EQ(bytes.size(), 4u + 2u * 24u);
    std::vector<ChainBonusDisplay::Cell> back;
    ASSERT_TRUE(PlayingUtils::SerializeChainCellList(back, Reading(bytes)));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].frame, 3);
    // Exact comparison is fine here because 1.5 has an exact binary form.
    EXPECT_EQ(back[0].scale, 1.5);
    EXPECT_EQ(back[1].x, 255);
    EXPECT_EQ(back[1].y, 138);
    // Cut short: nothing is kept.
    std::vector<std::uint8_t> cut(bytes.begin(), bytes.end() - 1);
    // One byte short, 51 instead of 52, spoils the last cell. The list still holds the two cells
    // loaded above, so finding it empty shows that the good first cell is dropped as well.
    EXPECT_FALSE(PlayingUtils::SerializeChainCellList(back, Reading(cut)));
    EXPECT_TRUE(back.empty());
}

TEST(PlayingUtilsPlainTest, CountdownsStepLikeTheEngines) {
    // The flag flips on each of the three calls. The first returns true, the second brings the
    // value to 0, and the third, though it starts with the flag set like the first, returns false
    // because the value has run out.
    PlayingBase::Countdown c{2, true};
    EXPECT_TRUE(PlayingUtils::StepCountdown(c));
    EXPECT_FALSE(c.on);
    EXPECT_FALSE(PlayingUtils::StepCountdown(c));
    EXPECT_TRUE(c.on);
    EXPECT_EQ(c.value, 0);
    EXPECT_FALSE(PlayingUtils::StepCountdown(c));
    EXPECT_FALSE(c.on);
}

TEST(PlayingUtilsPlainTest, RandomStringsAndKindFilters) {
    // An empty list is allowed and gives an empty string.
    EXPECT_EQ(PlayingUtils::RandomStringOf({}), "");
    EXPECT_EQ(PlayingUtils::RandomStringOf({"only"}), "only");
    const std::vector<std::string> two{"a", "b"};
    // Each draw is just checked for being one of the two strings, so the test does not depend on
    // the random seed.
    for (int i = 0; i < 20; ++i) {
        const std::string s = PlayingUtils::RandomStringOf(two);
        EXPECT_TRUE(s == "a" || s == "b");
    }
    struct Thing {
        bool flag = false;
        bool Yes() { return true; }
        bool No() { return false; }
    };
    Thing t;
    EXPECT_EQ(PlayingUtils::ObjectIfTrue(&t, &Thing::Yes), &t);
    EXPECT_EQ(PlayingUtils::ObjectIfTrue(&t, &Thing::No), nullptr);
    // A null object gives null back without its member function being called.
    EXPECT_EQ(PlayingUtils::ObjectIfTrue(static_cast<Thing*>(nullptr), &Thing::Yes), nullptr);
    EXPECT_EQ(PlayingUtils::ObjectIfFlag(&t, &Thing::flag), nullptr);
    t.flag = true;
    EXPECT_EQ(PlayingUtils::ObjectIfFlag(&t, &Thing::flag), &t);
}

TEST(PlayingUtilsPlainTest, TheBusyCursorRunsFramesTenToTwentyNine) {
    KrCursor cursor;
    // The cursor starts with the whole screen as its hot area, so the later check on hotRect
    // proves that the busy look narrowed it to the board.
    cursor.Reset(KrRect{0, 0, 800, 600});
    EXPECT_FALSE(PlayingUtils::IsBusyCursorRunning(cursor));
    const KrRect board{175, 58, 655, 538};
    PlayingUtils::StartBusyCursor(board, cursor);
    EXPECT_TRUE(PlayingUtils::IsBusyCursorRunning(cursor));
    EXPECT_EQ(cursor.hotRect, board);
    // Tiles 10 to 29 make 29 - 10 + 1 = 20 frames, the same length that Playing::BusyCursorRuns
    // looks for.
    EXPECT_EQ(cursor.GetLength(), 20);
    EXPECT_EQ(cursor.Sequence().front(), 10);
    EXPECT_EQ(cursor.GetFrameDelay(), 7u);
    // The busy run does not count as animating in the cursor's own sense, so IsAnimating cannot be
    // used to detect it.
    EXPECT_FALSE(cursor.IsAnimating());
    // Another sequence is not the busy one.
    cursor.SetSequenceRange(10, 28);
    EXPECT_FALSE(PlayingUtils::IsBusyCursorRunning(cursor));
    PlayingUtils::ResetCursor(cursor, KrRect{0, 0, 800, 600});
    EXPECT_FALSE(PlayingUtils::IsBusyCursorRunning(cursor));
}

}  // namespace
