// Every level data file and the tips the game ships, read through the
// game's own readers from the generated game folder: none may be damaged,
// and the tables rise in difficulty as a player goes on.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "foundation/files/path.h"
#include "foundation/ini/ini_file.h"
#include "foundation/ini/ini_section.h"
#include "foundation/ini/ini_text.h"
#include "game/playing/factory_data.h"
#include "game/playing/level_file_error.h"
#include "game/playing/level_plan.h"
#include "game/playing/level_tables.h"
#include "game/playing/level_text.h"
#include "game/playing/puzzle_files.h"
#include "game/playing/rockon_data.h"

namespace {

// The separator at the end matters: file constants such as RockonData::kFile are appended straight
// to this string.
std::string GameRoot() { return std::string(KR_GAME_DIR) + "/"; }

// The file or folder of a case-insensitive path below the game folder, or
// empty.
std::filesystem::path FindInGame(const std::vector<std::string>& parts) {
    // Both names are lowered before they are compared. The cast to unsigned char is needed because
    // std::tolower is undefined for a negative char.
    const auto lower = [](std::string text) {
        for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    };
    std::filesystem::path at = KR_GAME_DIR;
    // Descends one name at a time and takes the first entry that matches. A missing name, or a
    // file where a folder is needed, gives the empty path; an empty list of parts gives the game
    // folder itself.
    for (const std::string& part : parts) {
        if (!std::filesystem::is_directory(at)) return {};
        bool found = false;
        for (const auto& entry : std::filesystem::directory_iterator(at)) {
            if (lower(entry.path().filename().string()) == lower(part)) {
                at = entry.path();
                found = true;
                break;
            }
        }
        if (!found) return {};
    }
    return at;
}

// Joins the messages so that a test can compare the whole list with "" and a failure prints every
// problem. The line feed after each one keeps even an error without text from passing as no error.
std::string Texts(const std::vector<LevelFileError>& errors) {
    std::string out;
    for (const LevelFileError& e : errors) out += e.Text() + "\n";
    return out;
}

// Opens the file afresh on each call and hands key and level to the reader separately, since an
// Expert level's key differs from its level number. Problems go into the caller's list, which the
// caller has to check.
RockonLevel ShippedRockons(int key, int level, std::vector<LevelFileError>& errors) {
    const KrInifile file = KrInifile::OpenString(GameRoot() + RockonData::kFile);
    return RockonData::Read(file, RockonData::kFile, key, level, &errors);
}

// FileExists and PuzzleFiles get the names exactly as the program spells them, so this also holds
// the path handling to account where the file system tells case apart or separates folders with a
// slash.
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
        // The section name shows that the key has an entry of its own; a key served by the default
        // section would fail here even if its numbers rose.
        EXPECT_EQ(r.section, "LEVEL" + std::to_string(key));
        EXPECT_GE(r.drops.size(), previous) << "key " << key;
        // A missing miner count is taken as 0, so a key that gives none after one with 2 miners
        // fails. Equal counts on neighbouring keys pass, as they do for the drops.
        EXPECT_GE(r.minerCount.value_or(0), previousMiners) << "key " << key;
        EXPECT_LE(r.drops.size(), static_cast<std::size_t>(RockonData::kMaxCount));
        previous = r.drops.size();
        previousMiners = r.minerCount.value_or(0);
        // The two percentages are compared only where the reader says it read them; otherwise they
        // say nothing about the file.
        if (r.percentagesRead) {
            EXPECT_GE(r.metalPercent, r.rubberPercent) << "metal counts above rubber, key " << key;
        }
    }
    EXPECT_TRUE(ShippedRockons(1, 1, errors).drops.empty()) << "the first level drops no rockons";
    // Past the last numbered key each read must give the default section. previous is no longer
    // updated, so each of these is measured against key 27: the default may not drop fewer rockons
    // than the hardest numbered level.
    for (int level = 28; level <= 60; ++level) {
        const RockonLevel r = ShippedRockons(level, level, errors);
        EXPECT_EQ(r.section, "DEFAULT");
        EXPECT_GE(r.drops.size(), previous);
    }
    EXPECT_EQ(Texts(errors), "");
}

TEST(ShippedLevelsTest, ArcadeAndExpertPlansRiseAndKarmaPlansHaveColours) {
    std::vector<LevelFileError> errors;
    for (bool expert : {false, true}) {
        // Starts again at 0 for Expert, whose quotas form a sequence of their own; its first level
        // may ask for less than Arcade's last.
        int previousQuota = 0;
        for (int level = 1; level <= 40; ++level) {
            // Most checks below carry no message, so the trace is what tells which level and mode
            // failed.
            SCOPED_TRACE(testing::Message() << "level " << level << (expert ? " Expert" : ""));
            const int key = LevelTables::KeyNumber(level, expert);
            // The key selects the table entry while the player's own level number is passed beside
            // it. Both go in because they part ways in Expert.
            const RockonLevel rockons = ShippedRockons(key, level, errors);
            EXPECT_FALSE(rockons.section.empty()) << "key " << key;
            const LevelPlan p = LevelPlans::Arcade(level, expert, rockons);
            EXPECT_GE(p.glorpQuota, previousQuota);
            EXPECT_GT(p.glorpQuota, 0);
            previousQuota = p.glorpQuota;
            EXPECT_GT(p.levelTime, 0);
            // A step of zero matters only when there are rockons to space out, so levels without
            // drops are exempt.
            if (!p.rockons.empty()) {
                EXPECT_GT(p.rockonStep, 0);
            }
            // Karma plans are built without the rockon table. Their quota has to be positive but,
            // unlike the Arcade one, is not compared with the level before.
            const LevelPlan karma = LevelPlans::Karma(level, expert);
            EXPECT_GT(karma.glorpQuota, 0);
            EXPECT_FALSE(karma.colours.empty());
        }
    }
    EXPECT_EQ(Texts(errors), "");
}

TEST(ShippedLevelsTest, AllSeventyTwoFactoryLevelsPlay) {
    const KrInifile file = KrInifile::OpenString(GameRoot() + FactoryData::kFile);
    std::vector<LevelFileError> errors;
    std::set<int> goals;
    for (int level = 1; level <= FactoryData::kLevels; ++level) {
        // A refused level is only an expectation, so the loop goes on and one run lists the
        // trouble in all levels.
        const FactoryData::Result r = FactoryData::Read(file, FactoryData::kFile, level, &errors);
        EXPECT_FALSE(r.refused) << level;
        const FactoryLevel& L = r.level;
        EXPECT_FALSE(L.label.empty()) << level;
        EXPECT_GT(L.timeSeconds, 0);
        EXPECT_GE(L.colourRow, 0);
        EXPECT_LE(L.colourRow, 5);
        EXPECT_GT(L.requirement, 0);
        // Positions 1 to 6 take their kind from goal; 0 and 7, the sunshine and switch levels, are
        // left out of the tally. The assertion stops the test on a negative goal, which would
        // otherwise enter the set and could make up for a kind that is absent.
        if (L.position >= 1 && L.position <= 6) {
            ASSERT_GE(L.goal, 0) << level << " " << L.label;
            goals.insert(L.goal);
        }
        const LevelPlan p = LevelPlans::Factory(L);
        // The plan names the rockon entry it relies on. That entry must be a numbered one rather
        // than the default, must drop something and needs a positive step. Its errors are kept in
        // a list of their own and checked at once.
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
        // A combo or chain goal with a parameter of 1 would ask for nothing beyond a single step,
        // so 2 is the least accepted.
        if (L.goal == FactoryGoal::GlorpCombo || L.goal == FactoryGoal::GetChains) {
            EXPECT_GT(p.goalParam, 1);
        }
    }
    // The set holds each goal once however many levels use it, so its size equals kCount only when
    // no kind is left unused.
    EXPECT_EQ(goals.size(), static_cast<std::size_t>(FactoryGoal::kCount)) << "every goal kind is played";
    // One past the last level must give an empty label instead of another level's data. The null
    // list keeps this deliberate miss out of the errors checked next.
    EXPECT_FALSE(FactoryData::Read(file, FactoryData::kFile, 73, nullptr).level.label.size());
    EXPECT_EQ(Texts(errors), "");
}

// Every factory level asks for something of its own: two levels of the same
// kind on the same colours (and the same drops between sunshine tuzzles,
// combo size, chain length or rockons where the kind has them) differ in
// their requirement by more than a sixth; a combo goal needs more glorp than a full tuzzle holds, and a points
// goal more than any one full tuzzle earns (its mega glorp, combo bonuses and
// scrub come to well under 10000).
TEST(ShippedLevelsTest, EveryFactoryLevelIsATaskOfItsOwn) {
    const KrInifile game = KrInifile::OpenString(GameRoot() + "game.ini");
    const int fullTuzzle = std::atoi(game.GetString("Game_Params", "tuzzle_merges").c_str());
    // std::atoi gives 0 for text that is missing or no number. Going on with 0 would let almost
    // any combo goal pass, so the test stops here.
    ASSERT_GT(fullTuzzle, 0);
    constexpr int kPointsGoalAtLeast = 20000;
    const KrInifile file = KrInifile::OpenString(GameRoot() + FactoryData::kFile);
    // kind, colours and extra together decide whether two levels are alike; requirement is what
    // must then set them apart, and level serves the failure message.
    struct Task {
        int level;
        std::string kind;
        int colours, extra, requirement;
    };
    std::vector<Task> tasks;
    for (int level = 1; level <= FactoryData::kLevels; ++level) {
        const FactoryLevel L = FactoryData::Read(file, FactoryData::kFile, level, nullptr).level;
        const LevelPlan p = LevelPlans::Factory(L);
        const std::string kind = L.position == 0 ? "sunshine" : L.position == 7 ? "switch" : L.label;
        // Picks the number that sets levels of one kind apart: extra5 for sunshine, the rockon
        // entry for rockon goals and the goal parameter for the rest. Levels that differ in it are
        // never compared.
        const int extra = L.position == 0 ? L.extra5 : L.goal == FactoryGoal::KillRockons ? p.rockonKey : p.goalParam;
        if (L.goal == FactoryGoal::GlorpCombo) {
            EXPECT_GT(p.goalParam, fullTuzzle) << "level " << level << ": one full tuzzle makes the combo";
        }
        if (L.goal == FactoryGoal::GetPoints) {
            EXPECT_GE(L.requirement, kPointsGoalAtLeast) << "level " << level << ": one full tuzzle earns the points";
        }
        // Looks only at levels already stored, and the current one is stored after the loop, so
        // each pair is compared once and no level meets itself.
        for (const Task& t : tasks) {
            if (t.kind != kind || t.colours != L.colourRow || t.extra != extra) continue;
            const int larger = std::max(t.requirement, L.requirement);
            // Multiplying by six keeps the test in whole numbers. Requirements 60 and 50 fail, as
            // 6 * 10 is not above 60; 60 and 49 pass with 66. Equal requirements give 0 and fail.
            EXPECT_GT(6 * std::abs(t.requirement - L.requirement), larger)
                << "levels " << t.level << " and " << level << " are the same " << kind << " task";
        }
        tasks.push_back({level, kind, L.colourRow, extra, L.requirement});
    }
}

TEST(ShippedLevelsTest, PuzzlesAreNumberedFromOneWithoutGapsAndTheyAndTheirHintsAreWhole) {
    PuzzleFiles files(GameRoot());
    const int count = files.CountPuzzles();
    EXPECT_GE(count, 24);
    // No puzzle file is left out by a gap in the numbers.
    const std::filesystem::path folder = FindInGame({"config", "puzzles"});
    // Has to be an assertion, because iterating over an empty path would throw.
    ASSERT_FALSE(folder.empty());
    const std::regex name("puzzle([0-9]+)\\.ini", std::regex::icase);
    std::set<int> numbers;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::smatch m;
        const std::string file = entry.path().filename().string();
        // The whole file name must match, so files with other text in their names are ignored. The
        // set keeps numbers, not names, so leading zeros make no difference.
        if (std::regex_match(file, m, name)) numbers.insert(std::stoi(m[1].str()));
    }
    EXPECT_EQ(static_cast<int>(numbers.size()), count);
    // Guards begin and rbegin, which may not be read on an empty set. Together with the size
    // check, a lowest number of 1 and a highest of count rule out gaps: files 1, 2 and 4 have size
    // 3 but highest 4, and count cannot equal both.
    if (!numbers.empty()) {
        EXPECT_EQ(*numbers.begin(), 1);
        EXPECT_EQ(*numbers.rbegin(), count);
    }

    std::vector<LevelFileError> errors;
    for (int n = 1; n <= count; ++n) {
        std::string shown;
        const KrInifile file = files.OpenPuzzle(n, 0, &shown);
        const PuzzleScore score = PuzzleFiles::ReadMaxScore(file, shown, &errors);
        EXPECT_GT(score.star1, 0) << shown;
        EXPECT_GT(score.maxScore, 0) << shown;
        // Looks at the raw text besides the parsed score, so the key itself must be there with a
        // value.
        EXPECT_FALSE(std::string(file.GetGlobalSection().GetString(PuzzleFiles::kMaxScoreKey).c_str()).empty()) << shown;
        EXPECT_FALSE(file.GetGlobalSection().GetString("PuzzleName").empty()) << shown;
        const LevelText::ParsedBoard board = LevelText::Parse(file.GetSectionText(PuzzleFiles::kLevelDataSection));
        EXPECT_TRUE(board.fromText) << shown;
        EXPECT_FALSE(board.problem.has_value()) << shown << ": " << (board.problem ? board.problem->message : "");
        int tuzzles = 0;
        for (const LevelCell& c : board.cells) {
            EXPECT_FALSE(c.IsEmpty()) << shown << ": every cell holds a piece";
            // Colour and size are checked for these two kinds only. Other pieces just fill their
            // cell and do not count towards the tuzzles a puzzle must have.
            if (c.kind == DropKind::Tuzzle || c.kind == DropKind::RainbowTuzzle) {
                ++tuzzles;
                EXPECT_GE(c.colour, 0) << shown;
                EXPECT_LE(c.colour, 7) << shown;
                EXPECT_LE(c.size, 6) << shown;
            }
        }
        EXPECT_GT(tuzzles, 0) << shown << ": nothing to solve";
        // The result is dropped on purpose: the call is made for the problems it adds to errors,
        // which are checked at the end.
        PuzzleFiles::ReadLevelData(file, shown, &errors);

        std::vector<std::string> hints;
        // Serves two ends: a count of zero fails the test, and the list it fills gives the files
        // read below.
        EXPECT_TRUE(files.CountHints(n, &hints)) << "puzzle " << n << " has a hint";
        for (const std::string& hint : hints) {
            const LevelBoard b = files.ReadBoardFile(hint, &errors);
            for (const LevelCell& c : b) {
                if (c.kind == DropKind::Tuzzle || c.kind == DropKind::RainbowTuzzle) {
                    // Stricter than the limit of 6 for the puzzle boards above.
                    EXPECT_LE(c.size, 5) << hint << ": the hint pictures show sizes 0 to 5";
                }
            }
        }
    }
    std::string fallback;
    // A number one past the last puzzle must lead to the fallback file, and that file must hold a
    // board that parses.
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
        // Parsing the section directly proves that the board comes from the file's text; the read
        // below takes the game's own route and gathers its errors.
        EXPECT_TRUE(LevelText::Parse(file.GetSectionText(PuzzleFiles::kLevelDataSection)).fromText) << n;
        const LevelBoard b = files.ReadBoardFile(files.PatternPath(n), &errors);
        for (const LevelCell& c : b) EXPECT_FALSE(c.IsEmpty()) << "pattern " << n;
    }
    EXPECT_EQ(Texts(errors), "");
}

TEST(ShippedLevelsTest, EveryTipSectionNamesOneMode) {
    const std::filesystem::path tips = FindInGame({"config", "tips.ini"});
    // Tips are optional, so a game folder without them skips the test instead of failing it.
    if (tips.empty()) GTEST_SKIP() << "no tips file shipped";
    KrInifile file = KrInifile::OpenString(tips.string());
    std::set<int> modes;
    int sections = 0;
    KrInifile::SectionCursor cursor;
    while (KrInifile::HasNextSection(cursor, file)) {
        const KrInifile::SectionHandle handle = KrInifile::NextSection(cursor, file);
        const std::string section = handle.GetSectionName().c_str();
        // The comments above the first section form the file's global part.
        if (section == KrIniText::kGlobalSectionName) continue;
        ++sections;
        // A set, so a digit that occurs twice counts once. A name ending in "10" holds both 1 and
        // 0 and fails; digits from 5 up are ignored.
        std::set<int> named;
        for (char c : section)
            if (c >= '0' && c <= '4') named.insert(c - '0');
        EXPECT_EQ(named.size(), 1u) << "tip section [" << section << "]";
        // Only a section with a single mode counts towards the coverage checked at the end; an
        // ambiguous one cannot stand in for a mode's missing tips.
        if (named.size() == 1) modes.insert(*named.begin());
        EXPECT_FALSE(std::string(handle.GetText().c_str()).empty()) << "tip section [" << section << "] is empty";
    }
    EXPECT_GT(sections, 0);
    // The four modes a player can start all have tips.
    for (int mode : {0, 1, 2, 3}) EXPECT_TRUE(modes.count(mode)) << "mode " << mode << " has no tips";
}

}  // namespace
