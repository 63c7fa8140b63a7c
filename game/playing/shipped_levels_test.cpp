// Every level data file the game ships, read through the game's own readers
// from the generated game folder: none may be damaged, and the tables rise
// in difficulty as a player goes on.

#include <gtest/gtest.h>

#include <set>

#include "foundation/files/path.h"
#include "game/playing/factory_data.h"
#include "game/playing/level_plan.h"
#include "game/playing/puzzle_files.h"
#include "game/playing/rockon_data.h"

namespace {

std::string GameRoot() { return std::string(KR_GAME_DIR) + "/"; }

std::string Texts(const std::vector<LevelFileError>& errors) {
    std::string out;
    for (const LevelFileError& e : errors) out += e.Text() + "\n";
    return out;
}

RockonLevel ShippedRockons(int key, int level, std::vector<LevelFileError>& errors) {
    const KrInifile file = KrInifile::OpenString(GameRoot() + RockonData::kFile);
    return RockonData::Read(file, RockonData::kFile, key, level, &errors);
}

TEST(ShippedLevelsTest, BackslashPathsOfMixedCaseResolve) {
    // The program names its files with backslashes and as "Config" and "config".
    EXPECT_TRUE(FileExists(GameRoot() + FactoryData::kFile));
    EXPECT_TRUE(FileExists(GameRoot() + RockonData::kFile));
    EXPECT_TRUE(FileExists(GameRoot() + PuzzleFiles::kFallbackPuzzle));
    EXPECT_TRUE(PuzzleFiles(GameRoot()).Exists(PuzzleFiles::HintName(1, 0)));
}

TEST(ShippedLevelsTest, RockonTableIsSoundAndRisesLevelByLevel) {
    std::vector<LevelFileError> errors;
    std::size_t previous = 0;
    int previousMiners = 0;
    // Arcade 1..19 and Expert 1..19 (keys 9..27), then the default.
    for (int key = 1; key <= 27; ++key) {
        const RockonLevel r = ShippedRockons(key, key, errors);
        EXPECT_EQ(r.section, "LEVEL" + std::to_string(key));
        EXPECT_GE(r.drops.size(), previous) << "key " << key;
        EXPECT_GE(r.minerCount.value_or(0), previousMiners) << "key " << key;
        EXPECT_LE(r.drops.size(), static_cast<std::size_t>(RockonData::kMaxCount));
        previous = r.drops.size();
        previousMiners = r.minerCount.value_or(0);
        if (r.percentagesRead) {
            EXPECT_GE(r.metalPercent, r.rubberPercent) << "metal counts above rubber, key " << key;
        }
    }
    EXPECT_TRUE(ShippedRockons(1, 1, errors).drops.empty()) << "the first level drops no rockons";
    for (int level = 28; level <= 60; ++level) {
        const RockonLevel r = ShippedRockons(level, level, errors);
        EXPECT_EQ(r.section, "DEFAULT");
        EXPECT_GE(r.drops.size(), previous);
    }
    EXPECT_EQ(Texts(errors), "");
}

TEST(ShippedLevelsTest, ArcadeAndExpertPlansRise) {
    std::vector<LevelFileError> errors;
    for (bool expert : {false, true}) {
        int previousQuota = 0;
        for (int level = 1; level <= 20; ++level) {
            const int key = LevelTables::KeyNumber(level, expert);
            const LevelPlan p = LevelPlans::Arcade(level, expert, ShippedRockons(key, level, errors));
            EXPECT_GE(p.glorpQuota, previousQuota);
            previousQuota = p.glorpQuota;
            EXPECT_GT(p.levelTime, 0);
            if (!p.rockons.empty()) {
                EXPECT_GT(p.rockonStep, 0) << level;
            }
        }
    }
    EXPECT_EQ(Texts(errors), "");
}

TEST(ShippedLevelsTest, AllSeventyTwoFactoryLevelsPlay) {
    const KrInifile file = KrInifile::OpenString(GameRoot() + FactoryData::kFile);
    std::vector<LevelFileError> errors;
    std::set<int> goals;
    for (int level = 1; level <= FactoryData::kLevels; ++level) {
        const FactoryData::Result r = FactoryData::Read(file, FactoryData::kFile, level, &errors);
        EXPECT_FALSE(r.refused) << level;
        const FactoryLevel& L = r.level;
        EXPECT_GT(L.timeSeconds, 0);
        EXPECT_GE(L.colourRow, 0);
        EXPECT_LE(L.colourRow, 5);
        EXPECT_GT(L.requirement, 0);
        if (L.position >= 1 && L.position <= 6) {
            ASSERT_GE(L.goal, 0) << level << " " << L.label;
            goals.insert(L.goal);
        }
        const LevelPlan p = LevelPlans::Factory(L);
        if (p.needsRockons) {
            std::vector<LevelFileError> rockonErrors;
            const RockonLevel rockons = ShippedRockons(p.rockonKey, level, rockonErrors);
            EXPECT_EQ(rockons.section, "LEVEL" + std::to_string(p.rockonKey)) << level;
            EXPECT_FALSE(rockons.drops.empty()) << level;
            EXPECT_GT(p.rockonStep, 0) << level;
            EXPECT_EQ(Texts(rockonErrors), "");
        }
        if (L.position == 0) {
            EXPECT_GT(p.specialStep, 0) << "sunshine comes at an interval, level " << level;
        }
        if (L.goal == FactoryGoal::HitTargets) {
            EXPECT_GT(p.firstTargetDelay, 0);
        }
        if (L.goal == FactoryGoal::GlorpCombo || L.goal == FactoryGoal::GetChains) {
            EXPECT_GT(p.goalParam, 1);
        }
    }
    EXPECT_EQ(goals.size(), static_cast<std::size_t>(FactoryGoal::kCount)) << "every goal kind is played";
    EXPECT_FALSE(FactoryData::Read(file, FactoryData::kFile, 73, nullptr).level.label.size());
    EXPECT_EQ(Texts(errors), "");
}

TEST(ShippedLevelsTest, PuzzlesAndTheirHintsAreWhole) {
    PuzzleFiles files(GameRoot());
    const int count = files.CountPuzzles();
    EXPECT_GE(count, 24);
    std::vector<LevelFileError> errors;
    for (int n = 1; n <= count; ++n) {
        std::string shown;
        const KrInifile file = files.OpenPuzzle(n, 0, &shown);
        const PuzzleScore score = PuzzleFiles::ReadMaxScore(file, shown, &errors);
        EXPECT_GT(score.star1, 0) << shown;
        EXPECT_FALSE(file.GetGlobalSection().GetString("PuzzleName").empty()) << shown;
        const LevelText::ParsedBoard board = LevelText::Parse(file.GetSectionText(PuzzleFiles::kLevelDataSection));
        EXPECT_TRUE(board.fromText) << shown;
        PuzzleFiles::ReadLevelData(file, shown, &errors);

        std::vector<std::string> hints;
        EXPECT_TRUE(files.CountHints(n, &hints)) << "puzzle " << n << " has a hint";
        for (const std::string& hint : hints) {
            const LevelBoard b = files.ReadBoardFile(hint, &errors);
            for (const LevelCell& c : b) {
                if (c.kind == DropKind::Tuzzle || c.kind == DropKind::RainbowTuzzle) {
                    EXPECT_LE(c.size, 5) << hint << ": the hint pictures show sizes 0 to 5";
                }
            }
        }
    }
    std::string fallback;
    const KrInifile file = files.OpenPuzzle(-1, count + 1, &fallback);
    EXPECT_EQ(fallback, PuzzleFiles::kFallbackPuzzle);
    EXPECT_TRUE(LevelText::Parse(file.GetSectionText(PuzzleFiles::kLevelDataSection)).fromText);
    EXPECT_EQ(Texts(errors), "");
}

TEST(ShippedLevelsTest, PatternsFillTheWholeBoard) {
    PuzzleFiles files(GameRoot());
    EXPECT_GE(files.CountPatterns(), 6);
    std::vector<LevelFileError> errors;
    for (int n = 1; n <= files.CountPatterns(); ++n) {
        const KrInifile file = KrInifile::OpenString(files.PatternPath(n));
        EXPECT_TRUE(LevelText::Parse(file.GetSectionText(PuzzleFiles::kLevelDataSection)).fromText) << n;
        const LevelBoard b = files.ReadBoardFile(files.PatternPath(n), &errors);
        for (const LevelCell& c : b) EXPECT_FALSE(c.IsEmpty()) << "pattern " << n;
    }
    EXPECT_EQ(Texts(errors), "");
}

}  // namespace
