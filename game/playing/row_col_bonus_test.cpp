/*
 * Checks the line bonus decision on boards drawn as text, and the step from a real grid to such a
 * board. Board turns six strings into a BoardView, and one table runs Decide over full lines, mini
 * bonuses, blocked ones and boards that pay nothing, under different goal rules. The last test
 * fills a CauldraGrid and looks at it through ViewOf, since the drawn boards bypass the grid.
 */
#include "game/playing/row_col_bonus.h"

#include "game/pieces/miner.h"
#include "game/pieces/tuzzle.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace LineBonus;

// A board from six strings, one per row (top first), one character per
// column: '.' empty, 'x' not a tuzzle, a digit a tuzzle of that colour.
BoardView Board(const std::vector<std::string>& rows) {
    // The strings are indexed row first, while Set takes the column first. There must be six
    // strings of at least six characters, as the lookups are not checked.
    BoardView b;
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 6; ++c) {
            const char ch = rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
            b.Set(c, r, ch == '.' ? kEmpty : ch == 'x' ? kNotTuzzle : ch - '0');
        }
    return b;
}

TEST(LineBonusTest, MiniBonusPlacementTable) {
    const int expected[6] = {1, 2, 0, 0, 0, 1};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(MiniBonusStart(i), expected[i]);
    // One step outside the table on either side has to give 0 and not read past the array.
    EXPECT_EQ(MiniBonusStart(-1), 0);
    EXPECT_EQ(MiniBonusStart(6), 0);
}

TEST(LineBonusTest, DecisionTable) {
    // The merged piece is the 2 at column 2, row 3. Five cells are empty and all of them lie in
    // its column, which makes a full line.
    const std::vector<std::string> columnAlone{"11.111", "11.111", "11.111", "112111", "11.111", "11.111"};
    // The 3 above the piece leaves four cells empty. The piece is at row 3, so the mini bonus
    // starts at 0.
    const std::vector<std::string> columnMini{"11.111", "11.111", "113111", "112111", "11.111", "11.111"};
    // The merged piece at (2, 4), the column's other piece a same-coloured
    // tuzzle at the bottom next to it.
    const std::vector<std::string> columnMiniSameEnd{"11.111", "11.111", "11.111", "11.111", "113111", "113111"};
    // Differs from the board before it only in the bottom piece, a 4 in place of a 3, so the chain
    // cannot go on and the mini bonus is paid.
    const std::vector<std::string> columnMiniOtherEnd{"11.111", "11.111", "11.111", "11.111", "113111", "114111"};
    // A piece that is not a tuzzle has no colour to match, so it does not hold the bonus back.
    const std::vector<std::string> columnMiniRockEnd{"11.111", "11.111", "11.111", "11.111", "113111", "11x111"};
    const std::vector<std::string> rowAlone{"111111", "111111", "111111", "..3...", "111111", "111111"};
    // Used with two merge places. At column 2 the stretch starts at 0. At column 1 the neighbour
    // at column 0 is empty, so nothing blocks the bonus and the start is 2.
    const std::vector<std::string> rowMini{"111111", "111111", "111111", ".53...", "111111", "111111"};
    // The row's version of the blocked end: the piece is at column 4 and its neighbour at column 5
    // has the same colour 5.
    const std::vector<std::string> rowMiniSameEnd{"111111", "111111", "111111", "....55", "111111", "111111"};
    // Column 2 has four empty cells but the board has five, because of the one at the top of
    // column 1. The row of the piece has none, so neither line qualifies.
    const std::vector<std::string> spread{"1.1111", "11.111", "11.111", "112111", "11.111", "11.111"};
    // All three empty cells are in the piece's column, yet only four or five pay.
    const std::vector<std::string> threeInColumn{"11.111", "11.111", "113111", "112111", "113111", "11.111"};

    struct Row {
        const char* what;
        std::vector<std::string> board;
        int column, row;
        GoalRule goal;
        // Written in the table as line, n, index, start, advanceGoal; {} is the default Decision,
        // meaning no bonus.
        Decision expected;
    };
    const Row rows[] = {
        {"alone in its column: full column", columnAlone, 2, 3, GoalRule::kPlain, {Line::kColumn, 5, 2, -1, false}},
        {"full column counts for ROWCOL_MINI", columnAlone, 2, 3, GoalRule::kRowColMini, {Line::kColumn, 5, 2, -1, true}},
        {"full column counts for COL_MINI", columnAlone, 2, 3, GoalRule::kColMini, {Line::kColumn, 5, 2, -1, true}},
        {"full column counts for ROWCOL_FULL", columnAlone, 2, 3, GoalRule::kRowColFull, {Line::kColumn, 5, 2, -1, true}},
        {"four empty in the column: mini, placed by the row", columnMini, 2, 3, GoalRule::kPlain,
         {Line::kColumn, 4, 2, 0, false}},
        {"mini column counts for COL_MINI", columnMini, 2, 3, GoalRule::kColMini, {Line::kColumn, 4, 2, 0, true}},
        {"no mini bonus in a ROWCOL_FULL level", columnMini, 2, 3, GoalRule::kRowColFull, {}},
        {"same colour at the column's end next to it: not yet", columnMiniSameEnd, 2, 4, GoalRule::kPlain, {}},
        {"another colour at the end: mini placed at row 4", columnMiniOtherEnd, 2, 4, GoalRule::kPlain,
         {Line::kColumn, 4, 2, 0, false}},
        {"a rock at the end: mini", columnMiniRockEnd, 2, 4, GoalRule::kPlain, {Line::kColumn, 4, 2, 0, false}},
        {"alone in its row: full row", rowAlone, 2, 3, GoalRule::kPlain, {Line::kRow, 5, 3, -1, false}},
        {"full row counts for ROWCOL_FULL", rowAlone, 2, 3, GoalRule::kRowColFull, {Line::kRow, 5, 3, -1, true}},
        {"full row does not count for COL_MINI", rowAlone, 2, 3, GoalRule::kColMini, {Line::kRow, 5, 3, -1, false}},
        {"four empty in the row: mini placed by the column", rowMini, 2, 3, GoalRule::kPlain,
         {Line::kRow, 4, 3, 0, false}},
        {"mini row counts for ROWCOL_MINI", rowMini, 2, 3, GoalRule::kRowColMini, {Line::kRow, 4, 3, 0, true}},
        {"mini row does not count for COL_MINI", rowMini, 2, 3, GoalRule::kColMini, {Line::kRow, 4, 3, 0, false}},
        {"mini row placed at column 1", rowMini, 1, 3, GoalRule::kPlain, {Line::kRow, 4, 3, 2, false}},
        {"same colour at the row's end next to it: not yet", rowMiniSameEnd, 4, 3, GoalRule::kPlain, {}},
        {"empty cells elsewhere too: nothing", spread, 2, 3, GoalRule::kPlain, {}},
        {"three empty in the column: nothing", threeInColumn, 2, 3, GoalRule::kPlain, {}},
        {"off the board: nothing", columnAlone, 6, 3, GoalRule::kPlain, {}},
    };
    // The row's description goes into the failure message, which otherwise would not tell which
    // case failed.
    for (const Row& r : rows) EXPECT_EQ(Decide(Board(r.board), r.column, r.row, r.goal), r.expected) << r.what;
}

TEST(LineBonusTest, TheGridsViewShowsLiveTuzzlesByColourAndOtherPiecesAsNoTuzzle) {
    CauldraGrid grid;
    grid.PlaceItem(std::make_unique<Tuzzle>(3, 0), GridCell{0, 5});
    grid.PlaceItem(std::make_unique<Tuzzle>(7, 2), GridCell{1, 5});
    grid.PlaceItem(std::make_unique<Miner>(), GridCell{2, 5});
    // The grid takes the piece over, so the returned pointer is the way to mark it dead once it is
    // in place.
    GameItem* gone = grid.PlaceItem(std::make_unique<Tuzzle>(1, 0), GridCell{3, 5});
    ASSERT_NE(gone, nullptr);
    gone->dead = true;
    const BoardView view = ViewOf(grid);
    EXPECT_EQ(view.At(0, 5), 3);
    EXPECT_EQ(view.At(1, 5), 7);
    EXPECT_EQ(view.At(2, 5), kNotTuzzle);
    // The dead tuzzle is still in its cell but has to look empty, or it would spoil the count of a
    // line.
    EXPECT_EQ(view.At(3, 5), kEmpty);
    // 36 cells less the two live tuzzles and the miner; the dead piece counts among the empty
    // ones.
    EXPECT_EQ(view.CountEmpty(), 33);
    EXPECT_EQ(view.CountInRow(5), 3);
    EXPECT_EQ(view.CountInColumn(0), 1);
}

}  // namespace
