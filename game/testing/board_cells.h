#pragma once
// The board as numbers, to compare one moment of a game with another: each
// cell as kind * 100 + colour * 10 + size (the colour and size of a tuzzle
// only), -1 for an empty cell or a piece on its way out, row by row.

#include <vector>

class CauldraGrid;

namespace game_testing {

std::vector<int> BoardCells(CauldraGrid& grid);

}  // namespace game_testing
