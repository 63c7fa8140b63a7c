#pragma once
// The chains of merges a player can drag on a board: the first tuzzle
// dragged onto a live neighbour tuzzle that takes it, the merged piece onto
// the next, and so on, no cell twice.  The test players choose among them.

#include <functional>
#include <vector>

#include "game/pieces/cauldra_grid.h"

namespace game_testing {

// Cells of a chain: the first piece dragged onto the second, the merged
// piece onto the third, and so on.
using Chain = std::vector<GridCell>;

// Visits every chain of one to maxMerges merges, from each live tuzzle in
// turn (the bottom row first, each row from the left), each chain before
// the longer ones that go on from it, the neighbours in one fixed order.
void ForEachMergeChain(CauldraGrid& grid, int maxMerges, const std::function<void(const Chain&)>& visit);

}  // namespace game_testing
