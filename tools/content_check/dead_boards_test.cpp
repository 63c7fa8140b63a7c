/*
 * Turns small text pictures into boards and checks the verdict of CannotBeSolved on each. A
 * picture is six strings, top row first, and becomes one piece per cell. The cases sit in a table
 * of label, picture and expected verdict, where true means the board is given up.
 */
#include "tools/content_check/dead_boards.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using content_check::BoardPiece;

// Must lie above the ordinary colours 0 to 3, since CannotBeSolved skips tuzzles whose colour is
// greater than the rainbow number.
constexpr int kRainbow = 7;
// Three tuzzles of 5 reach it exactly, as do a 10 and a 5, while two of 5 stop at 10.
constexpr int kFull = 15;

// One character a cell: '.' a coin; r, g, b, p a tuzzle of size 4 holding 5
// glorp of colour 0, 1, 2, 3; R, G, B, P one of size 5 holding 10; '*' a
// rainbow tuzzle of size 4; s a red tuzzle of size 2 holding 3; x a rockon.
std::vector<BoardPiece> Board(const std::array<const char*, 6>& rows) {
    std::vector<BoardPiece> board;
    for (int r = 0; r < 6; ++r) {
        for (int c = 0; c < 6; ++c) {
            // A fresh piece is a coin, so a character that matches no branch below stays one.
            BoardPiece p;
            p.column = c;
            p.row = r;
            const char cell = rows[static_cast<std::size_t>(r)][c];
            const std::string colours = "rgbp";
            const std::string grown = "RGBP";
            if (colours.find(cell) != std::string::npos) {
                p = BoardPiece{BoardPiece::kTuzzle, c, r, static_cast<int>(colours.find(cell)), 4, 5};
            } else if (grown.find(cell) != std::string::npos) {
                p = BoardPiece{BoardPiece::kTuzzle, c, r, static_cast<int>(grown.find(cell)), 5, 10};
            } else if (cell == '*') {
                p = BoardPiece{BoardPiece::kTuzzle, c, r, kRainbow, 4, 5};
            } else if (cell == 's') {
                p = BoardPiece{BoardPiece::kTuzzle, c, r, 0, 2, 3};
            } else if (cell == 'x') {
                p.kind = BoardPiece::kOther;
            }
            board.push_back(p);
        }
    }
    return board;
}

// Two cases worth tracing: in "red enough, but apart" the 10 and the 5 add up to 15, but they
// stand at rows 2 and 4 with no tuzzle under either, so they never come side by side. With three
// leftovers, red can fill once in columns 0 to 2 and green once in column 5, yet columns 0, 1 and
// 2 need a scrub each.
TEST(DeadBoardsTest, AGroupThatCanNeitherFillNorBeScrubbedIsLeftForGood) {
    const struct Case {
        const char* what;
        std::array<const char*, 6> rows;
        bool dead;
    } cases[] = {
        {"a full row", {"......", "......", ".rrr..", "......", "......", "......"}, false},
        {"all coins", {"......", "......", "......", "......", "......", "......"}, false},
        {"too little glorp and no full to come", {"......", "......", ".rr...", "......", "......", "......"}, true},
        {"red enough, but apart and nothing falls",
         {"...ggg", "......", ".R....", "......", "r.....", "......"}, true},
        {"a live tuzzle above scrubs the leftover", {"ggg...", "......", "......", ".R....", "......", "......"}, false},
        {"a lone red above coins", {"r.....", "......", "......", ".rr...", "......", "......"}, true},
        {"a live group under it lets it fall", {"r.....", "......", "......", "bbb...", ".rr...", "......"}, false},
        {"but not past the coins over that group", {"r.....", "......", "......", ".rr...", "......", "bbb..."}, true},
        {"two of a column with a coin between", {"..r...", "......", "..r...", "..r...", "ggg...", "......"}, true},
        {"tuzzles under it let it fall", {"r.....", "ggg...", "rr....", "......", "......", "......"}, false},
        {"a rainbow tuzzle makes it full", {"......", "......", ".R*...", "......", "......", "ggg..."}, false},
        {"a lone rainbow", {"*.....", "......", "......", "......", "......", "...ggg"}, true},
        {"a scrub that splits runs along its row", {"ggg...", "......", "......", "rs....", "......", ".....r"}, false},
        {"no scrub can reach the splitter", {"......", "......", "......", "rs....", "......", "..gggr"}, true},
        {"three leftovers in three columns, two full tuzzles to come",
         {"......", "......", "rrr...", "......", "b.B..g", ".P...G"}, true},
        {"two leftovers, one full tuzzle that can reach them", {"rrrggg", "......", "......", "b.b...", "......", "......"}, true},
        {"two leftovers, each under a full tuzzle to come", {"rrrggg", "......", "......", ".b..b.", "......", "......"}, false},
        {"a rockon takes tuzzles away", {"r.....", "......", "......", ".rr...", "......", "x....."}, false},
    };
    // The label names the board on a failure, and EXPECT_EQ lets the remaining boards run.
    for (const Case& c : cases) EXPECT_EQ(content_check::CannotBeSolved(Board(c.rows), kRainbow, kFull), c.dead) << c.what;
}

}  // namespace
