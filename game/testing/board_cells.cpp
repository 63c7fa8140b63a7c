/*
 * Flattens the board into one number per cell, row by row from the top, so cell (column, row) is
 * at row * kColumns + column.
 */
#include "game/testing/board_cells.h"

#include "game/pieces/cauldra_grid.h"
#include "game/pieces/tuzzle.h"

namespace game_testing {

std::vector<int> BoardCells(CauldraGrid& grid) {
    std::vector<int> cells;
    for (int row = 0; row < CauldraGrid::kRows; ++row)
        for (int column = 0; column < CauldraGrid::kColumns; ++column) {
            GameItem* item = grid.GetCell(column, row);
            if (item == nullptr || !item->IsLive()) {
                cells.push_back(-1);
                continue;
            }
            auto* tuzzle = item->IsTuzzle() ? dynamic_cast<Tuzzle*>(item) : nullptr;
            // Type 1, colour 3 and size 2 give 132; a piece that is no tuzzle keeps 00 at the end.
            cells.push_back(item->GetType() * 100 + (tuzzle ? tuzzle->Colour() * 10 + tuzzle->Size() : 0));
        }
    return cells;
}

}  // namespace game_testing
