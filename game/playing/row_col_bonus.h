#pragma once
// The row and column bonus after a merge of two tuzzles.  When every empty
// cell of the board lies in the merged piece's column, the column pays: the
// full bonus when the piece is alone in it, a mini bonus when four cells are
// empty - unless the column's last other piece is a tuzzle of the piece's
// colour at the column's end right next to it (the chain can still clear the
// column).  Otherwise the same test runs for the piece's row.
//
// The decision reads a plain picture of the board, so that it is tested
// without a game.

#include <array>

#include "game/pieces/cauldra_grid.h"

namespace LineBonus {

// What a cell holds for the decision.
inline constexpr int kEmpty = -1;      // empty, or a dead or inactive item
inline constexpr int kNotTuzzle = 100;  // a live item that is not a plain tuzzle
// Otherwise the live tuzzle's colour (0..7).

struct BoardView {
    // Indexed column x 6 + row, as the grid.
    std::array<int, CauldraGrid::kCells> cells{};
    BoardView() { cells.fill(kEmpty); }
    int At(int column, int row) const;
    void Set(int column, int row, int content);
    int CountEmpty() const;
    int CountInColumn(int column) const;
    int CountInRow(int row) const;
};

// How the level treats the bonuses: the factory goals that count them,
// else kPlain.
enum class GoalRule { kPlain, kRowColMini, kColMini, kRowColFull };

enum class Line { kNone, kColumn, kRow };

struct Decision {
    Line line = Line::kNone;
    // 5 for a full line, 4 for a mini bonus.
    int n = 0;
    // The line's index (the column or the row).
    int index = 0;
    // -1 for a full line, else the first cell of the mini bonus's stretch.
    int start = -1;
    // The level's goal counter steps once.
    bool advanceGoal = false;
    bool operator==(const Decision&) const = default;
};

// The first cell of the five-cell stretch a mini bonus runs over, by the
// merged piece's row (column bonus) or column (row bonus); 0 outside 0..5.
int MiniBonusStart(int index);

// The decision for the piece merged at (column, row), which the view shows
// as a tuzzle of its colour.  A cell off the board decides nothing.
Decision Decide(const BoardView& board, int column, int row, GoalRule goal);

// The board view of the grid: live plain tuzzles by colour, other live
// items as kNotTuzzle.
BoardView ViewOf(const CauldraGrid& grid);

}  // namespace LineBonus
