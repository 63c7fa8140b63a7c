/*
 * Checks the board text decoder and the puzzle file reader, partly against the fixture folder and
 * partly against temporary folders built inside a test. The fixture tests rely on its exact
 * contents: puzzles 1 and 2 without a 3, two patterns, and hints 1, 2 and 4 for puzzle 1.
 * Temporary folders serve the cases that need files added, removed or absent. Tests that draw
 * random patterns seed the generator first, so that a run can be repeated.
 */
#include "game/playing/puzzle_files.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "game/playing/testing/level_fixtures.h"
#include "platform/files.h"
#include "platform/random.h"
#include "platform/testing/temp_dir.h"

namespace {

using playing_testing::LevelFixtureRoot;

// Creates an empty file; its folder must already exist, because fopen makes none. The function
// returns void since ASSERT_NE leaves it with a plain return, which ends this helper but not the
// calling test.
void Touch(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fclose(f);
}

TEST(LevelTextTest, DecodesEveryLetter) {
    struct Row {
        const char* cell;
        LevelCell expected;
    };
    // The first character chooses the kind, the digit gives the last field and the letter the
    // middle one: "n2y" becomes {1, 3, 2}. A '#' gives 9 in the middle field. The rows expecting
    // {} show that an unknown kind or a wrong length decodes to the same value as a blank cell.
    const Row rows[] = {
        {"n0r", {1, 0, 0}},  {"r3R", {2, 7, 3}},  {"b #", {3, 9, 0}},  {"s #", {4, 9, 0}},  {"h #", {6, 9, 0}},
        {"g #", {7, 9, 0}},  {"w #", {8, 9, 0}},  {"G #", {10, 9, 0}}, {"c #", {12, 9, 0}}, {"j #", {13, 9, 0}},
        {"e #", {17, 9, 0}}, {"n9p", {1, 6, 9}},  {"n2y", {1, 3, 2}},  {"n0o", {1, 4, 0}},  {"n1w", {1, 5, 1}},
        {"n0g", {1, 1, 0}},  {"n0b", {1, 2, 0}},  {"   ", {}},         {"x0r", {}},         {"n0", {}},
        {"n0rr", {}},        {"", {}},
    };
    for (const Row& r : rows) EXPECT_EQ(LevelText::DecodeCell(r.cell), r.expected) << '"' << r.cell << '"';
}

// DecodeCell gives an empty cell for both "   " and "x0r", so CellProblem is what tells a legal
// blank from damage. "n0#" fails although each character is valid somewhere: '#' does not go with
// kind 'n'.
TEST(LevelTextTest, CellProblems) {
    EXPECT_FALSE(LevelText::CellProblem("n0r"));
    EXPECT_FALSE(LevelText::CellProblem("   "));
    EXPECT_FALSE(LevelText::CellProblem("g #"));
    EXPECT_TRUE(LevelText::CellProblem("x0r"));
    EXPECT_TRUE(LevelText::CellProblem("n r"));
    EXPECT_TRUE(LevelText::CellProblem("n0#"));
    EXPECT_TRUE(LevelText::CellProblem("n0"));
}

TEST(LevelTextTest, EmptyTextIsRedTuzzlesAndDamageSaysWhere) {
    const LevelText::ParsedBoard empty = LevelText::Parse("");
    EXPECT_FALSE(empty.fromText);
    EXPECT_FALSE(empty.problem);
    EXPECT_EQ(empty.cells, LevelText::RedBoard());

    // Each encoded row takes 25 characters, six cells of four plus the line break, so the offsets
    // 25, 50, 75 and 100 below cut exactly between rows.
    const std::string good = LevelText::EncodeBoard(LevelText::RedBoard());
    ASSERT_EQ(good.size(), LevelText::kBoardTextSize);
    struct Row {
        std::string text;
        int line;
    };
    const Row rows[] = {
        {good.substr(0, 50), 2},                       // two rows only
        {"n0r.n0r.n0r.n0r.n0r.\n" + good.substr(25), 0},  // a short row
        {good + "n0r.\n", 6},                           // a seventh row
        {good.substr(0, 25) + "n0r.n0r.n0r.n0r.n0r.n0r.n0r.\n" + good.substr(50), 1},
        {good.substr(0, 75) + "n0r.n0r.qqq.n0r.n0r.n0r.\n" + good.substr(100), 3},
    };
    for (const Row& r : rows) {
        const LevelText::ParsedBoard p = LevelText::Parse(r.text);
        ASSERT_TRUE(p.problem) << r.text;
        EXPECT_EQ(p.problem->textLine, r.line) << p.problem->message;
        EXPECT_EQ(p.cells, LevelText::RedBoard());
    }
}

TEST(LevelTextTest, BottomUpOrderKeepsEmptyCells) {
    LevelBoard board = LevelText::EmptyBoard();
    board[LevelText::CellIndex(0, 5)] = {1, 2, 0};  // bottom left
    board[LevelText::CellIndex(5, 4)] = {3, 9, 0};
    const std::vector<LevelCell> list = LevelText::BottomUp(board);
    ASSERT_EQ(list.size(), 36u);
    EXPECT_EQ(list[0], (LevelCell{1, 2, 0}));
    // The list runs row by row from the bottom, left to right: index 11 is 6 for the full bottom
    // row plus column 5 of the row above it. Index 35 is the top right cell.
    EXPECT_EQ(list[11], (LevelCell{3, 9, 0}));
    EXPECT_TRUE(list[35].IsEmpty());
}

TEST(PuzzleFilesTest, NamesAndPaths) {
    EXPECT_EQ(PuzzleFiles::PuzzleName(3), "config\\puzzles\\puzzle03.ini");
    EXPECT_EQ(PuzzleFiles::PuzzleName(100), "config\\puzzles\\puzzle100.ini");
    EXPECT_EQ(PuzzleFiles::PatternName(7), "config\\patterns\\pattern07.ini");
    // The root is joined as it stands, so it must end with a separator; the rest of the name keeps
    // its backslashes.
    PuzzleFiles files("/root/");
    EXPECT_EQ(files.HintPath(5, 0), "/root/config\\puzzles\\hints\\05\\hint1.ini");
    EXPECT_EQ(files.HintPath(12, 3), "/root/config\\puzzles\\hints\\12\\hint4.ini");
}

TEST(PuzzleFilesTest, CountsStopAtTheFirstGapAndAreRemembered) {
    PuzzleFiles files(LevelFixtureRoot());
    EXPECT_EQ(files.CountPuzzles(), 2);
    EXPECT_EQ(files.CountPatterns(), 2);

    // A count of 0 is remembered like any other, because only a negative value means not yet
    // counted. The file added afterwards is therefore seen by a new object only.
    kr_testing::TempDir dir;
    const std::string root = dir.Path();
    dir.Write("config/puzzles/readme.txt", "");
    PuzzleFiles counted(root);
    EXPECT_EQ(counted.CountPuzzles(), 0);
    dir.Write("config/puzzles/puzzle01.ini", "");
    EXPECT_EQ(counted.CountPuzzles(), 0);  // remembered
    EXPECT_EQ(PuzzleFiles(root).CountPuzzles(), 1);
}

TEST(PuzzleFilesTest, AThousandthPuzzleCountsNothingAndIsNotRemembered) {
    kr_testing::TempDir dir;
    const std::string root = dir.Path();
    // Writing this file creates the folder that Touch needs; its name does not match the puzzle
    // pattern, so it is not counted.
    dir.Write("config/puzzles/readme.txt", "");
    for (int n = 1; n <= 1000; ++n) {
        char name[64];
        std::snprintf(name, sizeof name, "config/puzzles/puzzle%02d.ini", n);
        Touch(root + name);
    }
    PuzzleFiles files(root);
    EXPECT_EQ(files.CountPuzzles(), 0);
    // The same object is asked again on purpose: with number 1000 gone the scan finds its gap
    // there and returns 999, which proves that the earlier 0 was not kept.
    std::remove((root + "config/puzzles/puzzle1000.ini").c_str());
    EXPECT_EQ(files.CountPuzzles(), 999);
}

TEST(PuzzleFilesTest, HintsStopAtTheFirstMissingFile) {
    PuzzleFiles files(LevelFixtureRoot());
    std::vector<std::string> hints;
    EXPECT_TRUE(files.CountHints(1, &hints));
    ASSERT_EQ(hints.size(), 2u);  // hint4 is behind the gap
    EXPECT_EQ(hints[1], files.HintPath(1, 1));
    EXPECT_TRUE(files.CountHints(1, nullptr));
    // A puzzle without hints leaves the list as it was. CountHints appends and does not clear, so
    // a caller reusing a list must empty it first.
    EXPECT_FALSE(files.CountHints(2, &hints));
    EXPECT_EQ(hints.size(), 2u);
    // Every hint listed reads as a board.
    std::vector<LevelFileError> errors;
    const LevelBoard second = files.ReadBoardFile(hints[1], &errors);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(second[LevelText::CellIndex(0, 5)], (LevelCell{1, 1, 2}));
}

TEST(PuzzleFilesTest, MaxScoreAndThresholds) {
    PuzzleFiles files(LevelFixtureRoot());
    std::vector<LevelFileError> errors;
    struct Row {
        int puzzle;
        PuzzleScore score;
    };
    // A limit of 600 gives a third of 200 and stars at 100, 300 and 500. Puzzle 3 has no file, and
    // its missing MAX_SCORE yields the default without an error.
    const Row rows[] = {{1, {600, 100, 300, 500}}, {2, {100, 16, 49, 82}}, {3, {10000, 1666, 4999, 8332}}};
    for (const Row& r : rows) {
        std::string shown;
        const PuzzleScore s = PuzzleFiles::ReadMaxScore(files.OpenPuzzle(r.puzzle, 0, &shown), shown, &errors);
        EXPECT_EQ(s.maxScore, r.score.maxScore) << r.puzzle;
        EXPECT_EQ(s.star1, r.score.star1) << r.puzzle;
        EXPECT_EQ(s.star2, r.score.star2) << r.puzzle;
        EXPECT_EQ(s.star3, r.score.star3) << r.puzzle;
    }
    EXPECT_TRUE(errors.empty());
}

TEST(PuzzleFilesTest, ANegativeMaxScoreIsNamedAndReadAsTheDefault) {
    const std::string path = "damaged/short_row.ini";
    const KrInifile file = KrInifile::OpenString(LevelFixtureRoot() + path);
    std::vector<LevelFileError> errors;
    const PuzzleScore s = PuzzleFiles::ReadMaxScore(file, path, &errors);
    EXPECT_EQ(s.maxScore, 10000);
    // This file also has a short board row, but the score reader reports only its own key, hence a
    // single error.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].line, 1);
}

TEST(PuzzleFilesTest, CurrentPuzzleFallsBackWhenItsFileIsMissing) {
    PuzzleFiles files(LevelFixtureRoot());
    std::string shown;
    files.OpenPuzzle(-1, 2, &shown);
    EXPECT_EQ(shown, PuzzleFiles::PuzzleName(2));
    // Puzzle 3 is missing, so as the current puzzle it gives the fallback name. Asked for by
    // number it keeps its own name, as the last case shows.
    files.OpenPuzzle(-1, 3, &shown);
    EXPECT_EQ(shown, PuzzleFiles::kFallbackPuzzle);
    files.OpenPuzzle(3, 2, &shown);
    EXPECT_EQ(shown, PuzzleFiles::PuzzleName(3));
}

TEST(PuzzleFilesTest, LevelDataOfTheFixturePuzzle) {
    PuzzleFiles files(LevelFixtureRoot());
    std::string shown;
    std::vector<LevelFileError> errors;
    const LevelBoard b = PuzzleFiles::ReadLevelData(files.OpenPuzzle(1, 0, &shown), shown, &errors);
    // The message calls front() on the list, which is fine because gtest evaluates it only when
    // the assertion fails, and then the list has an entry.
    ASSERT_TRUE(errors.empty()) << errors.front().Text();
    EXPECT_EQ(b[LevelText::CellIndex(0, 0)], (LevelCell{1, 0, 0}));
    EXPECT_EQ(b[LevelText::CellIndex(2, 0)], (LevelCell{1, 1, 2}));
    EXPECT_TRUE(b[LevelText::CellIndex(3, 0)].IsEmpty());
    EXPECT_EQ(b[LevelText::CellIndex(4, 0)], (LevelCell{3, 9, 0}));
    EXPECT_EQ(b[LevelText::CellIndex(2, 1)], (LevelCell{10, 9, 0}));
    EXPECT_EQ(b[LevelText::CellIndex(2, 2)], (LevelCell{2, 7, 0}));
    EXPECT_EQ(b[LevelText::CellIndex(5, 3)], (LevelCell{1, 0, 1}));
    EXPECT_EQ(b[LevelText::CellIndex(5, 5)], (LevelCell{1, 2, 0}));
    // A missing puzzle's section gives red tuzzles without an error.
    EXPECT_EQ(PuzzleFiles::ReadLevelData(files.OpenPuzzle(4, 0, &shown), shown, &errors), LevelText::RedBoard());
    EXPECT_TRUE(errors.empty());
}

TEST(PuzzleFilesTest, ADamagedBoardNamesItsFileLine) {
    PuzzleFiles files(LevelFixtureRoot());
    std::vector<LevelFileError> errors;
    const LevelBoard b = files.ReadBoardFile("damaged/short_row.ini", &errors);
    EXPECT_EQ(b, LevelText::RedBoard());
    ASSERT_EQ(errors.size(), 1u);
    // The line counts from 1 in the whole file, unlike the problem line of LevelText::Parse, which
    // counts from 0 within the section text.
    EXPECT_EQ(errors[0].line, 7);
    EXPECT_EQ(errors[0].Text().rfind("damaged/short_row.ini(7): row 3 has 5 cells", 0), 0u) << errors[0].Text();
}

TEST(PuzzleFilesTest, PatternsAreDrawnFromTheCount) {
    PuzzleFiles files(LevelFixtureRoot());
    platform::SeedRandom(3);
    // The draws are checked for membership only, so the test does not depend on which of the two
    // patterns comes up.
    for (int i = 0; i < 20; ++i) {
        const std::string path = files.RandomPatternPath();
        EXPECT_TRUE(path == files.PatternPath(1) || path == files.PatternPath(2)) << path;
    }
    std::vector<LevelFileError> errors;
    const LevelBoard b = files.ReadBoardFile(files.PatternPath(1), &errors);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(b[LevelText::CellIndex(5, 1)], (LevelCell{1, 6, 0}));
}

TEST(PuzzleFilesTest, AtMostFourHintsAreTaken) {
    kr_testing::TempDir dir;
    // The fifth file has no gap before it, so only the kMaxHints limit can keep it out of the
    // list.
    for (int h = 1; h <= 5; ++h) dir.Write("config/puzzles/hints/07/hint" + std::to_string(h) + ".ini", "[LevelData]\n");
    PuzzleFiles files(dir.Path());
    std::vector<std::string> hints;
    EXPECT_TRUE(files.CountHints(7, &hints));
    ASSERT_EQ(hints.size(), 4u);
    EXPECT_EQ(hints[3], files.HintPath(7, 3));
}

TEST(PuzzleFilesTest, PatternsWithoutFilesDrawZeroOrOne) {
    kr_testing::TempDir dir;
    PuzzleFiles files(dir.Path());
    EXPECT_EQ(files.CountPatterns(), 0);
    // With a count of 0 the draw is made from the reversed range 1..0, and either end may come
    // back. Neither file exists, so callers must cope with a path to nothing.
    platform::SeedRandom(11);
    for (int i = 0; i < 10; ++i) {
        const std::string path = files.RandomPatternPath();
        EXPECT_TRUE(path == files.PatternPath(0) || path == files.PatternPath(1)) << path;
    }
    // The refill then reads red tuzzles, and names no error: the file is simply missing.
    std::vector<LevelFileError> errors;
    EXPECT_EQ(files.ReadBoardFile(files.PatternPath(1), &errors), LevelText::RedBoard());
    EXPECT_TRUE(errors.empty());
}

}  // namespace
