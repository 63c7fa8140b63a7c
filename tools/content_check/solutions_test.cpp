/*
 * Checks that solved and unsolved puzzles survive being written as text and read back, and that
 * malformed moves and lines are refused.
 */
#include "tools/content_check/solutions.h"

#include <gtest/gtest.h>

namespace {

using content_check::ParseSolutions;
using content_check::PuzzleSolution;
using content_check::SolutionsText;
using content_check::SolverMove;

TEST(SolutionsTest, TextReadsBackAsWritten) {
    SolverMove a;
    SolverMove b;
    ASSERT_TRUE(SolverMove::FromText("1,2-2,2-3,2", a));
    ASSERT_TRUE(SolverMove::FromText("5,5-4,4", b));
    const std::vector<PuzzleSolution> written = {{1, true, 580, {a}}, {2, false, 0, {}}, {12, true, 1500, {a, b}}};
    const std::string text = SolutionsText(written);
    // The leading line break in the search demands that some text precede the first puzzle, whose
    // number is padded to 01.
    EXPECT_NE(text.find("\n01 580 1,2-2,2-3,2\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n02 unsolved\n"), std::string::npos) << text;
    const std::vector<PuzzleSolution> read = ParseSolutions(text);
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[2].puzzle, 12);
    EXPECT_EQ(read[2].score, 1500);
    ASSERT_EQ(read[2].line.size(), 2u);
    EXPECT_EQ(read[2].line[1].Text(), "5,5-4,4");
    EXPECT_FALSE(read[1].solved);
}

TEST(SolutionsTest, DamagedLinesAndMovesAreRefused) {
    const struct Case {
        const char* text;
        bool move;
    } moves[] = {{"1,2-2,2", true}, {"1,2", false}, {"1,2-6,2", false}, {"1,2-2,-1", false},
                 {"a,b-1,1", false}, {"1,2-2,2x", false}, {"", false}};
    for (const Case& c : moves) {
        SolverMove m;
        EXPECT_EQ(SolverMove::FromText(c.text, m), c.move) << c.text;
    }
    // In order: a comment, a blank line, a score that is no number, puzzle 0, a cell outside 0..5,
    // and a score with no moves. None may yield an entry.
    EXPECT_TRUE(ParseSolutions("# only a comment\n\n01 x 1,1-1,2\n0 5 1,1-1,2\n03 10 1,1-9,9\n03 10\n").empty());
}

}  // namespace
