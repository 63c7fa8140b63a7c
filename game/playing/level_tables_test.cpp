/*
 * Checks the level tables, the readers of rockon and factory data, and the plans built from them.
 * Most plan tests follow one path: a fixture file is opened under LevelFixtureRoot, a reader turns
 * one section into a level struct, and LevelPlans turns that into the drop plan whose fields are
 * compared. Karma and Speedy plans need no file, and the table functions are also called directly.
 * The damaged fixtures check that a bad record is reported with its line while the result stays
 * usable. Many expected values therefore depend on the fixture files as well as on the code, and
 * changing either can break a test.
 */
#include "game/playing/level_plan.h"

#include <gtest/gtest.h>

#include "game/pieces/piece_types.h"
#include "game/playing/testing/level_fixtures.h"
#include "platform/random.h"

namespace {

using playing_testing::LevelFixtureRoot;

// Key and level are separate because the key picks the section while the level feeds the LEVEL
// expressions inside it. The streamed message is evaluated only when the expectation fails, so
// front() is not reached on an empty vector.
RockonLevel FixtureRockons(int key, int level) {
    const KrInifile file = KrInifile::OpenString(LevelFixtureRoot() + RockonData::kFile);
    std::vector<LevelFileError> errors;
    RockonLevel r = RockonData::Read(file, RockonData::kFile, key, level, &errors);
    EXPECT_TRUE(errors.empty()) << errors.front().Text();
    return r;
}

// An Expert game shifts the key by 8 but still passes the plain level on, so Expert level 1 reads
// the data of key 9 with LEVEL equal to 1.
LevelPlan ArcadeFromFixture(int level, bool expert) {
    return LevelPlans::Arcade(level, expert, FixtureRockons(LevelTables::KeyNumber(level, expert), level));
}

// Without an error list from the caller, messages go to a local one and are dropped; a refusal
// still fails the test, with the level number in the output.
FactoryLevel FixtureFactory(int level, std::vector<LevelFileError>* errors = nullptr) {
    const KrInifile file = KrInifile::OpenString(LevelFixtureRoot() + FactoryData::kFile);
    std::vector<LevelFileError> local;
    FactoryData::Result r = FactoryData::Read(file, FactoryData::kFile, level, errors ? errors : &local);
    EXPECT_FALSE(r.refused) << level;
    return r.level;
}

TEST(ArcadeLevelTest, LevelOneIsTheScriptedLevelWithTheDefaultRockon) {
    const LevelPlan p = ArcadeFromFixture(1, false);
    EXPECT_TRUE(p.scripted);
    EXPECT_EQ(p.glorpQuota, 150);
    EXPECT_EQ(p.specialCount, 0);
    EXPECT_EQ(p.specialThreshold, 0);
    // With no specials to drop, the kind list is empty too, and the step and threshold stay at 0.
    EXPECT_TRUE(p.kinds.empty());
    EXPECT_EQ(p.colours, (std::vector<int>{0, 1, 4, 2, 6}));
    EXPECT_EQ(p.levelTime, 3125);
    EXPECT_FALSE(p.hasMovie);
    // [LEVEL1] is missing: [DEFAULT] gives one grunt.
    ASSERT_EQ(p.rockons.size(), 1u);
    EXPECT_EQ(p.rockons[0], (RockonDrop{DropKind::RockonGrunt, 0, 5}));
    // One rockon in a quota of 150 splits it into two gaps: 150 / (1 + 1) = 75.
    EXPECT_EQ(p.rockonStep, 75);
}

TEST(ArcadeLevelTest, LevelTwoHasOneSpecialDueAtAHundredAndItsRockons) {
    const LevelPlan p = ArcadeFromFixture(2, false);
    EXPECT_FALSE(p.scripted);
    EXPECT_EQ(p.glorpQuota, 200);
    EXPECT_EQ(p.specialCount, 1);
    // One special in a quota of 200 is due halfway: 200 / (1 + 1) = 100. The first threshold
    // equals the step here.
    EXPECT_EQ(p.specialStep, 100);
    EXPECT_EQ(p.specialThreshold, 100);
    EXPECT_EQ(p.kinds, (std::vector<int>{DropKind::RainbowTuzzle}));
    EXPECT_TRUE(p.hasMovie);
    EXPECT_EQ(p.movieNumber, 0);
    // Two grunts and LEVEL%3?1:2 warriors: one on level 2.
    ASSERT_EQ(p.rockons.size(), 3u);
    EXPECT_EQ(p.rockons[2], (RockonDrop{DropKind::RockonWarrior, 3, 4}));
    // Three rockons make four gaps: 200 / (3 + 1) = 50.
    EXPECT_EQ(p.rockonStep, 50);
    EXPECT_EQ(p.minerCount, 0);
    // A count of zero gives a step of zero, not the whole quota.
    EXPECT_EQ(p.minerStep, 0);
}

TEST(ArcadeLevelTest, ExpertLevelOneUsesKeyNine) {
    const LevelPlan p = ArcadeFromFixture(1, true);
    EXPECT_FALSE(p.scripted);
    // Both the Expert flag and key 9 rule a movie out here; the table test below separates the two
    // causes with key 4.
    EXPECT_FALSE(p.hasMovie);
    EXPECT_EQ(p.colours, (std::vector<int>{0, 1, 4, 2, 6, 3, 5}));
    EXPECT_EQ(p.glorpQuota, 250);
    EXPECT_EQ(p.specialCount, 3);
    // Key 9 has a quota of 250, so three specials give 250 / 4 = 62 after rounding down, and the
    // two miners below give 250 / 3 = 83.
    EXPECT_EQ(p.specialStep, 62);
    EXPECT_EQ(p.levelTime, 1875);
    ASSERT_EQ(p.rockons.size(), 3u);
    EXPECT_EQ(p.rockons[0], (RockonDrop{DropKind::RockonGrunt, 3, 5}));
    EXPECT_EQ(p.minerCount, 2);
    EXPECT_EQ(p.minerStep, 83);
}

TEST(ArcadeLevelTest, TimeInterferenceAndMoviesByKey) {
    struct Row {
        int n;
        bool expert;
        int levelTime, interference;
        bool movie;
    };
    // The keys sit on the edges of the ladders: 5 is the last with 3125 updates, 6, 8 and 11 each
    // start a shorter time, and 13, 16 and 19 each start a shorter interference period. The last
    // row has a key within the movie range, so only its Expert flag can switch the movie off.
    const Row rows[] = {{5, false, 3125, 0, true},  {6, false, 2500, 0, false}, {8, false, 1875, 0, false},
                        {11, false, 1250, 0, false}, {13, false, 1250, 3, false}, {16, false, 1250, 2, false},
                        {19, false, 1250, 1, false}, {4, true, 3125, 0, false}};
    for (const Row& r : rows) {
        const LevelTables::ArcadeLevel t = LevelTables::Arcade(r.n, r.expert);
        EXPECT_EQ(t.levelTime, r.levelTime) << r.n;
        EXPECT_EQ(t.interferencePeriod, r.interference) << r.n;
        EXPECT_EQ(t.hasMovie, r.movie) << r.n;
    }
}

TEST(KarmaLevelTest, TableRows) {
    struct Row {
        int n, quota, specials, periodic;
        bool glorpmass, coins;
    };
    // Each row is the first key of a branch in the Karma table, so a threshold moved upwards shows
    // up here. In a normal game the key equals the level, which lets the same number go to the
    // plan.
    const Row rows[] = {{1, 150, 0, 0, false, false}, {2, 150, 1, 0, false, false}, {5, 150, 3, 40, false, true},
                        {6, 200, 3, 30, true, true},   {10, 200, 4, 20, true, true},  {17, 200, 4, 15, true, true},
                        {24, 200, 3, 10, true, true}};
    for (const Row& r : rows) {
        const LevelPlan p = LevelPlans::Karma(r.n, false);
        EXPECT_EQ(p.glorpQuota, r.quota) << r.n;
        EXPECT_EQ(p.specialCount, r.specials) << r.n;
        EXPECT_EQ(p.periodicStep, r.periodic) << r.n;
        // Coins are the only periodic kind, so the list has one entry or none.
        EXPECT_EQ(p.periodicKinds.size(), r.coins ? 1u : 0u) << r.n;
        // The kind list gains the rainbow tuzzle from key 2 and the glorpmass from key 6, so its
        // size goes from 0 to 1 to 2.
        EXPECT_EQ(p.kinds.size(), (r.n >= 2 ? 1u : 0u) + (r.glorpmass ? 1u : 0u)) << r.n;
    }
    EXPECT_EQ(LevelPlans::Karma(1, true).colours.size(), 7u);  // Expert key 9 is outside the rows
}

TEST(ColourTablesTest, RowsAndOutsideRows) {
    EXPECT_EQ(LevelTables::ArcadeColours(4), (std::vector<int>{0, 1, 4, 2, 6, 3}));
    EXPECT_EQ(LevelTables::ArcadeColours(0).size(), 7u);
    EXPECT_EQ(LevelTables::ArcadeColours(17).size(), 7u);
    EXPECT_EQ(LevelTables::KarmaColours(2), (std::vector<int>{0, 1, 4, 2, 6, 3}));
    EXPECT_EQ(LevelTables::FactoryColours(1), (std::vector<int>{0, 1, 4}));
    // Negative and oversized rows must both reach the default list and not fail.
    EXPECT_EQ(LevelTables::FactoryColours(-3).size(), 7u);
    EXPECT_EQ(LevelTables::FactoryColours(99).size(), 7u);
}

TEST(SpeedyLevelTest, SecondsClocksAndMultiplier) {
    EXPECT_EQ(LevelPlans::Speedy(1, false).speedySeconds, 80);
    EXPECT_EQ(LevelPlans::Speedy(1, false).pointMultiplier, 1);
    const LevelPlan two = LevelPlans::Speedy(2, false);
    EXPECT_EQ(two.clockCount, 4);
    // Four clocks in the Speedy quota of 200 leave five gaps: 200 / (4 + 1) = 40.
    EXPECT_EQ(two.clockStep, 40);
    EXPECT_EQ(two.pointMultiplier, 2);
    // Level 9 would give 2 to the power 8 without the cap; the exponent stops at 4, hence 16.
    EXPECT_EQ(LevelPlans::Speedy(9, false).pointMultiplier, 16);
    EXPECT_TRUE(LevelPlans::Speedy(3, false).targets);
}

TEST(RockonDataTest, LevelCountsByTheSessionLevel) {
    for (int level = 1; level <= 9; ++level) {
        // The key stays at 2 while the level runs, so a change in the number of drops can come
        // only from the LEVEL expression. Levels 3, 6 and 9 leave no remainder and get the second
        // warrior.
        const RockonLevel r = FixtureRockons(2, level);
        ASSERT_EQ(r.drops.size(), level % 3 == 0 ? 4u : 3u) << level;
    }
    // A modulus of zero has no result, and an expression whose two branches are both zero is
    // rejected as well. Both give nullopt, which is distinct from a valid count of 0.
    EXPECT_EQ(RockonData::Count("LEVEL%0?1:2", 3), std::nullopt);
    EXPECT_EQ(RockonData::Count("LEVEL%3?0:0", 3), std::nullopt);
    EXPECT_EQ(RockonData::Count("LEVEL%3?0:2", 4), 0);
    EXPECT_EQ(RockonData::Count("LEVEL%2?(1+1):5", 3), 2);
    bool bad = false;
    // Text that is no count returns 0 and raises the flag, so a caller has to look at the flag to
    // tell it from a written 0.
    EXPECT_EQ(RockonData::Count("x3", 1, &bad), 0);
    EXPECT_TRUE(bad);
}

TEST(RockonDataTest, RandomRecordReadsTheParamsAndAllVariants) {
    const RockonLevel r = FixtureRockons(3, 3);
    EXPECT_EQ(r.section, "LEVEL3");
    EXPECT_TRUE(r.percentagesRead);
    EXPECT_EQ(r.rubberPercent, 40);
    EXPECT_EQ(r.metalPercent, 70);
    EXPECT_EQ(r.armourPercent, 25);
    EXPECT_EQ(r.minerCount, 1);
    // An ASSERT and not an EXPECT: the indexing below would read past the end if the size were
    // wrong.
    ASSERT_EQ(r.drops.size(), 4u);
    EXPECT_EQ(r.drops[0], (RockonDrop{DropKind::RockonGrunt, 1, 3}));
    EXPECT_EQ(r.drops[2], (RockonDrop{DropKind::RockonSpoon, 7, 2}));
    EXPECT_EQ(r.drops[3], (RockonDrop{DropKind::RockonGlutton, 2, 0}));  // value absent at the end
    EXPECT_EQ(RockonData::Variant("N", "Y"), 5);
    EXPECT_EQ(RockonData::Variant("BR", "Y"), 0);
}

TEST(RockonDataTest, DamagedRecordsAreNamedByLineAndBounded) {
    const std::string path = "damaged/rockons.ini";
    const KrInifile file = KrInifile::OpenString(LevelFixtureRoot() + path);
    std::vector<LevelFileError> errors;
    const RockonLevel r = RockonData::Read(file, path, 1, 1, &errors);
    // "many" counts nothing, 500 warriors are held to 36, the cut record is skipped.
    ASSERT_EQ(r.drops.size(), static_cast<std::size_t>(RockonData::kMaxCount));
    ASSERT_EQ(errors.size(), 4u);
    EXPECT_EQ(errors[0].Text(), "damaged/rockons.ini(2): the count \"many\" is no whole number or LEVEL%m?a:b");
    EXPECT_EQ(errors[1].line, 3);  // unknown helmet and armour
    EXPECT_EQ(errors[2].line, 3);  // 500 is too many
    EXPECT_EQ(errors[3].line, 4);
    EXPECT_NE(errors[3].message.find("2 of its 5 words"), std::string::npos);
}

// A row past the bottom opens every row as 5 does, one above the top only
// the top row as 0 does: each is read as that row.
TEST(RockonDataTest, RowsBeyondTheBoardReadAsTheNearestRow) {
    const std::string path = "damaged/rockon_rows.ini";
    const KrInifile file = KrInifile::OpenString(LevelFixtureRoot() + path);
    std::vector<LevelFileError> errors;
    const RockonLevel r = RockonData::Read(file, path, 1, 1, &errors);
    EXPECT_TRUE(errors.empty());
    ASSERT_EQ(r.drops.size(), 3u);
    EXPECT_EQ(r.drops[0].value, RockonData::kAnyRow);
    EXPECT_EQ(r.drops[1].value, 0);
    EXPECT_EQ(r.drops[2].value, 3);
}

TEST(RockonDataTest, MissingFileGivesNothing) {
    const KrInifile file = KrInifile::OpenString(LevelFixtureRoot() + "config/none.ini");
    // The error list may be null, and a missing file yields an empty level and no failure.
    const RockonLevel r = RockonData::Read(file, "none", 1, 1, nullptr);
    EXPECT_TRUE(r.section.empty());
    EXPECT_TRUE(r.drops.empty());
    EXPECT_FALSE(r.minerCount);
}

TEST(FactoryDataTest, SectionsAndLinesOfLevels) {
    EXPECT_EQ(FactoryData::SectionOf(1), "POWER_WINDOW");
    EXPECT_EQ(FactoryData::SectionOf(8), "POWER_WINDOW");
    EXPECT_EQ(FactoryData::SectionOf(9), "WINDOW0");
    EXPECT_EQ(FactoryData::SectionOf(16), "WINDOW0");
    EXPECT_EQ(FactoryData::SectionOf(17), "WINDOW1");
    EXPECT_EQ(FactoryData::SectionOf(72), "WINDOW7");
    EXPECT_EQ(FactoryData::LineOf(9), 0);
    EXPECT_EQ(FactoryData::LineOf(16), 7);
}

TEST(FactoryDataTest, LevelNineIsTheFirstLineOfWindowZero) {
    // Seeded before the level is read, so that random draws made from here on repeat from run to
    // run. The threshold is still checked only as a range, 0 up to the step of 25.
    platform::SeedRandom(7);
    const FactoryLevel L = FixtureFactory(9);
    EXPECT_EQ(L.label, "RED_SUNSHINE");
    EXPECT_EQ(L.timeSeconds, 300);  // 200 x 3/2
    EXPECT_EQ(L.requirement, 12);   // 6 x 2/1
    const LevelPlan p = LevelPlans::Factory(L);
    EXPECT_TRUE(p.tutorialDone);
    EXPECT_EQ(p.timeLimit, 300);
    EXPECT_EQ(p.wiresTarget, 12);
    EXPECT_EQ(p.specialStep, 25);
    EXPECT_GE(p.specialThreshold, 0);
    EXPECT_LE(p.specialThreshold, 25);
    EXPECT_EQ(p.kinds, (std::vector<int>{DropKind::SunshineTuzzle}));
    EXPECT_EQ(p.colours.size(), 7u);
}

TEST(FactoryDataTest, LevelSixteenIsTheLastLineOfWindowZero) {
    const FactoryLevel L = FixtureFactory(16);
    EXPECT_EQ(L.label, "RED_SWITCH");
    EXPECT_EQ(L.position, 7);
    const LevelPlan p = LevelPlans::Factory(L);
    EXPECT_EQ(p.glorpQuota, 240);
    EXPECT_EQ(p.timeLimit, 360);
    // These are the four colours FactoryColours returns for row 2.
    EXPECT_EQ(p.colours, (std::vector<int>{0, 1, 4, 2}));
}

TEST(FactoryDataTest, MultipliersOfLabelCancelTheCommonOne) {
    // GET_POINTS: Time 3/2 and Time_GET_POINTS 2/3 leave 100 s as written.
    const FactoryLevel L = FixtureFactory(4);
    // 3/2 x 2/3 is 6/6, and it has to come back reduced to 1/1 because both parts are compared
    // separately.
    EXPECT_EQ(L.timeMultiplier.numerator, 1);
    EXPECT_EQ(L.timeMultiplier.denominator, 1);
    EXPECT_EQ(L.timeSeconds, 100);
    EXPECT_EQ(L.goal, FactoryGoal::GetPoints);
    EXPECT_EQ(L.requirement, 2000);
    // An expression as the time: (60*2) x 1.
    EXPECT_EQ(FixtureFactory(15).timeSeconds, 120);
}

TEST(FactoryDataTest, GoalLevelsTakeTheirExtras) {
    const LevelPlan kill = LevelPlans::Factory(FixtureFactory(2));
    EXPECT_EQ(kill.goalKind, FactoryGoal::KillRockons);
    EXPECT_EQ(kill.goalTarget, 8);
    EXPECT_EQ(kill.rockonStep, 20);
    EXPECT_TRUE(kill.needsRockons);
    EXPECT_EQ(kill.rockonKey, 3);
    const LevelPlan targets = LevelPlans::Factory(FixtureFactory(5));
    EXPECT_TRUE(targets.targets && targets.severalTargets);
    EXPECT_EQ(targets.firstTargetDelay, 1250);
    EXPECT_EQ(targets.secondTargetDelay, 1875);
    const FactoryLevel combo = FixtureFactory(6);
    // The notation gives 60 x 1.5 = 90 seconds first, and the level's multiplier is applied to
    // that result.
    EXPECT_EQ(combo.timeSeconds, 135);  // 1:00*1.5 x 3/2
    EXPECT_EQ(LevelPlans::Factory(combo).goalParam, 3);
    EXPECT_EQ(LevelPlans::Factory(FixtureFactory(3)).goalKind, FactoryGoal::ColMini);  // 2:30*1 = 150 -> 225
    EXPECT_EQ(FixtureFactory(3).timeSeconds, 225);
}

TEST(FactoryDataTest, ATimeOfZeroIsRefusedWithFileAndLine) {
    const std::string path = "damaged/factory_zero_time.ini";
    const KrInifile file = KrInifile::OpenString(LevelFixtureRoot() + path);
    std::vector<LevelFileError> errors;
    const FactoryData::Result r = FactoryData::Read(file, path, 2, &errors);
    EXPECT_TRUE(r.refused);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].file, path);
    EXPECT_EQ(errors[0].line, 3);
    EXPECT_NE(errors[0].message.find("refused"), std::string::npos) << errors[0].Text();
    // Still playable.
    EXPECT_EQ(r.level.timeSeconds, FactoryData::kFallbackSeconds);
}

TEST(FactoryDataTest, MissingLinesAndLevelsOutOfRangeAreRefused) {
    const std::string path = "damaged/factory_zero_time.ini";
    const KrInifile file = KrInifile::OpenString(LevelFixtureRoot() + path);
    // The values mix small levels with negative and very large ones, which also exercises the
    // section and line arithmetic. Whatever the cause, the level handed back must keep a
    // requirement of at least 1 and a positive time.
    for (int level : {0, 5, 9, 73, -8, 1 << 30}) {
        std::vector<LevelFileError> errors;
        const FactoryData::Result r = FactoryData::Read(file, path, level, &errors);
        EXPECT_TRUE(r.refused) << level;
        EXPECT_FALSE(errors.empty()) << level;
        EXPECT_GE(r.level.requirement, 1);
        EXPECT_GT(r.level.timeSeconds, 0);
    }
}

TEST(FactoryDataTest, Fractions) {
    // A fraction needs a slash and a non-zero number on both sides. Either side may be an
    // expression: (2*3)/4 is 6/4, stored reduced as 3/2.
    EXPECT_FALSE(FactoryData::Fraction("3"));
    EXPECT_FALSE(FactoryData::Fraction("0/2"));
    EXPECT_FALSE(FactoryData::Fraction("2/0"));
    const auto f = FactoryData::Fraction("(2*3)/4");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->numerator, 3);
    EXPECT_EQ(f->denominator, 2);
    // 2^20 x 2^20 is 2^40, too large for a 32-bit part, so the product is refused. Apply behaves
    // differently: 2^30 x 8 does not fit either, but the result is held at INT_MAX.
    EXPECT_FALSE(FactoryData::Multiply(Pyxa::AspectRatio(1 << 20, 1), Pyxa::AspectRatio(1 << 20, 1)));
    EXPECT_EQ(FactoryData::Apply(1 << 30, Pyxa::AspectRatio(8, 1)), INT_MAX);
}

TEST(TimeNotationTest, Table) {
    // Minutes and seconds count only with a multiplier after them: "2:30*1" is 150, but "2:30"
    // alone is "0". A token without a colon comes back unchanged, even an expression such as
    // "(2*60)". Missing minutes count as zero, so ":30*1" is 30.
    const std::pair<const char*, const char*> rows[] = {
        {"2:30*1", "150"}, {"2:30", "0"},   {"1:00*1.5", "90"}, {"0:45*2", "90"}, {"150", "150"},
        {"(2*60)", "(2*60)"}, {"2:30*0.5", "75"}, {"1:1(2", "122"}, {"3:", "0"}, {":30*1", "30"},
    };
    for (const auto& [token, seconds] : rows) EXPECT_EQ(TimeNotationToSeconds(token), seconds) << token;
}

}  // namespace
