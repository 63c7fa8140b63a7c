// The shipped level files read through the game's own readers from the
// generated game folder: every one whole, none damaged.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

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

// Ends in a slash because callers append relative file names directly.
std::string GameRoot() { return std::string(KR_GAME_DIR) + "/"; }

std::string Texts(const std::vector<LevelFileError>& errors) {
    std::string out;
    // Joined into one string, so that a comparison with "" prints every error when it fails.
    for (const LevelFileError& e : errors) out += e.Text() + "\n";
    return out;
}

// The file of a case-insensitive path below the game folder, or empty.
std::filesystem::path FindFolder(const std::vector<std::string>& parts) {
    // Each part is looked up among the entries of the folder found so far, ignoring case, so
    // "config" also finds "Config". The last part may name a file.
    std::filesystem::path at = KR_GAME_DIR;
    for (const std::string& part : parts) {
        bool found = false;
        // Checked before listing, because directory_iterator throws on a path that is not a
        // folder.
        if (!std::filesystem::is_directory(at)) return {};
        for (const auto& entry : std::filesystem::directory_iterator(at)) {
            std::string name = entry.path().filename().string();
            std::string a = name;
            std::string b = part;
            // tolower is undefined for negative values, which a plain char above 0x7F can be,
            // hence the cast through unsigned char.
            for (char& c : a) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            for (char& c : b) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (a == b) {
                at = entry.path();
                found = true;
                // Leaves the listing at once, as at now names the entry that the next part is
                // searched in.
                break;
            }
        }
        if (!found) return {};
    }
    return at;
}

TEST(ContentFilesTest, SeventyTwoFactoryLinesWithKnownLabelsAndTime) {
    const KrInifile file = KrInifile::OpenString(GameRoot() + FactoryData::kFile);
    // Gathers the reader's complaints over all levels and is compared once at the end. The checks
    // in the loop are EXPECTs too, so one run reports every bad level.
    std::vector<LevelFileError> errors;
    for (int level = 1; level <= FactoryData::kLevels; ++level) {
        const FactoryData::Result r = FactoryData::Read(file, FactoryData::kFile, level, &errors);
        const FactoryLevel& l = r.level;
        EXPECT_FALSE(r.refused) << "factory level " << level;
        EXPECT_FALSE(l.label.empty()) << "factory level " << level;
        EXPECT_GT(l.timeSeconds, 0) << "factory level " << level;
        EXPECT_GT(l.requirement, 0) << "factory level " << level;
        // Only positions 1 to 6 must name a goal; a negative goal there means the label was not
        // recognised as one.
        if (l.position >= 1 && l.position <= 6) {
            EXPECT_GE(l.goal, 0) << "factory level " << level << ": the goal " << l.label << " is not a goal";
        }
    }
    // Nothing past the last level.
    EXPECT_TRUE(FactoryData::Read(file, FactoryData::kFile, FactoryData::kLevels + 1, nullptr).level.label.empty());
    EXPECT_EQ(Texts(errors), "");
}

TEST(ContentFilesTest, RockonLevelTablesOfEveryModeRead) {
    const KrInifile file = KrInifile::OpenString(GameRoot() + RockonData::kFile);
    std::vector<LevelFileError> errors;
    // Both modes are read for levels 1 to 40, which makes 80 lookups.
    for (bool expert : {false, true}) {
        for (int level = 1; level <= 40; ++level) {
            // Level and mode are folded into one key for the lookup, while Read also takes the
            // plain level.
            const int key = LevelTables::KeyNumber(level, expert);
            const RockonLevel rockons = RockonData::Read(file, RockonData::kFile, key, level, &errors);
            EXPECT_FALSE(rockons.section.empty()) << "key " << key;
            // The Arcade plan is built from the table just read, so a bad table can show up here
            // as an empty quota or time. The Karma plan below takes only the level and mode.
            const LevelPlan arcade = LevelPlans::Arcade(level, expert, rockons);
            EXPECT_GT(arcade.glorpQuota, 0) << "Arcade level " << level << (expert ? " Expert" : "");
            EXPECT_GT(arcade.levelTime, 0) << "Arcade level " << level << (expert ? " Expert" : "");
            const LevelPlan karma = LevelPlans::Karma(level, expert);
            EXPECT_GT(karma.glorpQuota, 0) << "Karma level " << level << (expert ? " Expert" : "");
            EXPECT_FALSE(karma.colours.empty()) << "Karma level " << level;
        }
    }
    EXPECT_EQ(Texts(errors), "");
}

TEST(ContentFilesTest, PuzzlesAreNumberedFromOneWithoutGapsAndWhole) {
    PuzzleFiles files(GameRoot());
    const int count = files.CountPuzzles();
    EXPECT_GE(count, 24);
    // No puzzle file is left out by a gap in the numbers.
    const std::filesystem::path folder = FindFolder({"config", "puzzles"});
    // An ASSERT, because listing an empty path below would throw instead of failing with a clear
    // message.
    ASSERT_FALSE(folder.empty());
    const std::regex name("puzzle([0-9]+)\\.ini", std::regex::icase);
    std::set<int> numbers;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::smatch m;
        const std::string file = entry.path().filename().string();
        // The whole name must match, so a name such as "puzzle3_x.ini" is not counted. The set
        // holds numbers, so "puzzle7.ini" and "puzzle07.ini" count once.
        if (std::regex_match(file, m, name)) numbers.insert(std::stoi(m[1].str()));
    }
    // As many distinct numbers as the count, the lowest 1 and the highest equal to the count,
    // leave no room for a gap. Files 1, 2 and 4 fail either way: a count of 3 differs from the
    // highest number, and a count of 2 from the set's size.
    EXPECT_EQ(static_cast<int>(numbers.size()), count);
    // An empty set has no first or last element to read; the size check above already covers that
    // case.
    if (!numbers.empty()) {
        EXPECT_EQ(*numbers.begin(), 1);
        EXPECT_EQ(*numbers.rbegin(), count);
    }

    std::vector<LevelFileError> errors;
    for (int n = 1; n <= count; ++n) {
        std::string shown;
        // The name stored in shown labels the failures below, so they point to the puzzle at
        // fault.
        const KrInifile file = files.OpenPuzzle(n, 0, &shown);
        EXPECT_GT(PuzzleFiles::ReadMaxScore(file, shown, &errors).maxScore, 0) << shown;
        // Looks at the key's own text, besides the number that ReadMaxScore returned.
        EXPECT_FALSE(std::string(file.GetGlobalSection().GetString(PuzzleFiles::kMaxScoreKey).c_str()).empty()) << shown;
        const LevelText::ParsedBoard board = LevelText::Parse(file.GetSectionText(PuzzleFiles::kLevelDataSection));
        EXPECT_TRUE(board.fromText) << shown;
        EXPECT_FALSE(board.problem.has_value()) << shown << ": " << (board.problem ? board.problem->message : "");
        int tuzzles = 0;
        for (const LevelCell& c : board.cells) {
            EXPECT_FALSE(c.IsEmpty()) << shown << ": every cell holds a piece";
            // Colour 0 to 7 and size up to 6 are required of these two kinds only. Other pieces
            // pass here, but a board made up of them alone fails the tuzzles check below.
            if (c.kind == DropKind::Tuzzle || c.kind == DropKind::RainbowTuzzle) {
                ++tuzzles;
                EXPECT_GE(c.colour, 0) << shown;
                EXPECT_LE(c.colour, 7) << shown;
                EXPECT_LE(c.size, 6) << shown;
            }
        }
        EXPECT_GT(tuzzles, 0) << shown << ": nothing to solve";
        // The result is dropped: the call is made for the errors it adds to the list. The hint
        // boards below are read for the same reason.
        PuzzleFiles::ReadLevelData(file, shown, &errors);
        std::vector<std::string> hints;
        files.CountHints(n, &hints);
        for (const std::string& hint : hints) files.ReadBoardFile(hint, &errors);
    }
    EXPECT_EQ(Texts(errors), "");
}

TEST(ContentFilesTest, EveryTipSectionNamesOneMode) {
    const std::filesystem::path tips = FindFolder({"config", "tips.ini"});
    // Tips are optional, so a missing file skips the test rather than failing it.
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
        std::set<int> named;
        // A section's mode is a digit from 0 to 4 in its name. A name with "3" gives one mode, one
        // with "13" gives two and fails, and one without such a digit fails as well. A repeated
        // digit counts once.
        for (char c : section)
            if (c >= '0' && c <= '4') named.insert(c - '0');
        EXPECT_EQ(named.size(), 1u) << "tip section [" << section << "]";
        // A section with an unclear name does not count as tips for any mode.
        if (named.size() == 1) modes.insert(*named.begin());
        EXPECT_FALSE(std::string(handle.GetText().c_str()).empty()) << "tip section [" << section << "] is empty";
    }
    // Without this, a file holding nothing but its global part would be reported only as modes
    // without tips.
    EXPECT_GT(sections, 0);
    // The four modes a player can start all have tips.
    for (int mode : {0, 1, 2, 3}) EXPECT_TRUE(modes.count(mode)) << "mode " << mode << " has no tips";
}

}  // namespace
