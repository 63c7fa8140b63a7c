/*
 * Decides whether a merge earns a row or column bonus by counting the empty cells of a board
 * snapshot. ViewOf takes the snapshot from the live grid, and Decide compares the empties of the
 * piece's column, then of its row, with those of the whole board. Decide changes nothing, so
 * acting on the Decision is left to the caller.
 */
#include "game/playing/row_col_bonus.h"

#include "game/pieces/tuzzle.h"

namespace LineBonus {

namespace {
constexpr std::array<int, 6> kMiniStart{1, 2, 0, 0, 0, 1};

// The colour of a live tuzzle in the cell, or -1.
int TuzzleColourAt(const BoardView& board, int column, int row) {
    const int content = board.At(column, row);
    return content >= 0 && content < kNotTuzzle ? content : -1;
}
}  // namespace

int BoardView::At(int column, int row) const {
    // An off-board cell reads as empty, and Set ignores one.
    if (!CauldraGrid::IsValidCell(column, row)) return kEmpty;
    return cells[static_cast<std::size_t>(CauldraGrid::CellIndex(GridCell{column, row}))];
}

void BoardView::Set(int column, int row, int content) {
    if (!CauldraGrid::IsValidCell(column, row)) return;
    cells[static_cast<std::size_t>(CauldraGrid::CellIndex(GridCell{column, row}))] = content;
}

int BoardView::CountEmpty() const {
    int n = 0;
    for (int c : cells) n += c == kEmpty ? 1 : 0;
    return n;
}

int BoardView::CountInColumn(int column) const {
    int n = 0;
    for (int row = 0; row < CauldraGrid::kRows; ++row) n += At(column, row) != kEmpty ? 1 : 0;
    return n;
}

int BoardView::CountInRow(int row) const {
    int n = 0;
    for (int column = 0; column < CauldraGrid::kColumns; ++column) n += At(column, row) != kEmpty ? 1 : 0;
    return n;
}

int MiniBonusStart(int index) { return index >= 0 && index < 6 ? kMiniStart[static_cast<std::size_t>(index)] : 0; }

Decision Decide(const BoardView& board, int column, int row, GoalRule goal) {
    Decision d;
    if (!CauldraGrid::IsValidCell(column, row)) return d;
    const int colour = board.At(column, row);
    const int empty = board.CountEmpty();
    const int emptyInColumn = CauldraGrid::kRows - board.CountInColumn(column);
    const int emptyInRow = CauldraGrid::kColumns - board.CountInRow(row);

    // The column's empties are part of the board's, so equal counts mean that there are none
    // elsewhere.
    if (empty == emptyInColumn) {
        if (emptyInColumn == 5) {
            d = Decision{Line::kColumn, 5, column, -1, goal != GoalRule::kPlain};
        } else if (emptyInColumn == 4) {
            // Only a piece one step from an end has an end neighbour to check: at row 4 that is
            // row 5, at row 1 row 0. The test for other >= 0 keeps "no tuzzle there" from matching
            // a colour.
            const int other = row == 4 ? TuzzleColourAt(board, column, 5) : row == 1 ? TuzzleColourAt(board, column, 0) : -1;
            if (other >= 0 && other == colour) return d;
            if (goal == GoalRule::kRowColFull) return d;
            d = Decision{Line::kColumn, 4, column, MiniBonusStart(row),
                         goal == GoalRule::kRowColMini || goal == GoalRule::kColMini};
        }
        // Once the column holds all the empties the row is not tried, even when no bonus came out,
        // as with three empty cells.
        return d;
    }
    if (empty == emptyInRow) {
        if (emptyInRow == 5) {
            d = Decision{Line::kRow, 5, row, -1, goal == GoalRule::kRowColMini || goal == GoalRule::kRowColFull};
        } else if (emptyInRow == 4) {
            const int other = column == 4 ? TuzzleColourAt(board, 5, row) : column == 1 ? TuzzleColourAt(board, 0, row) : -1;
            if (other >= 0 && other == colour) return d;
            if (goal == GoalRule::kRowColFull) return d;
            d = Decision{Line::kRow, 4, row, MiniBonusStart(column), goal == GoalRule::kRowColMini};
        }
    }
    return d;
}

BoardView ViewOf(const CauldraGrid& grid) {
    BoardView view;
    for (int column = 0; column < CauldraGrid::kColumns; ++column)
        for (int row = 0; row < CauldraGrid::kRows; ++row) {
            GameItem* item = grid.GetCell(column, row);
            // Cells skipped here keep the kEmpty that the view starts with.
            if (item == nullptr) continue;
            const auto* tuzzle = item->IsTuzzle() ? dynamic_cast<const Tuzzle*>(item) : nullptr;
            view.Set(column, row, tuzzle != nullptr ? tuzzle->Colour() : kNotTuzzle);
        }
    return view;
}

}  // namespace LineBonus
