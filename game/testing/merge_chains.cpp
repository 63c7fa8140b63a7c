/*
 * The search grows and shrinks one shared chain in place, depth first, so a visitor that wants to
 * keep a chain must copy it before it returns.
 */
#include "game/testing/merge_chains.h"

#include <algorithm>

namespace game_testing {

namespace {

constexpr GridCell kAround[] = {{1, 0}, {0, -1}, {-1, 0}, {0, 1}, {1, -1}, {-1, -1}, {1, 1}, {-1, 1}};

bool LiveTuzzle(GameItem* item) { return item != nullptr && item->IsLive() && item->IsTuzzle(); }

// The depth is the number of merges still allowed: with maxMerges 2 a chain is visited at two
// cells and again at three, then goes no further.
void Extend(CauldraGrid& grid, Chain& chain, int depth, const std::function<void(const Chain&)>& visit) {
    if (chain.size() >= 2) visit(chain);
    if (depth == 0) return;
    const GridCell at = chain.back();
    // Nothing is merged while searching, so each link is tested between the pieces as they stand
    // on the board.
    GameItem* mover = grid.GetCell(at.column, at.row);
    for (const GridCell d : kAround) {
        const GridCell next{at.column + d.column, at.row + d.row};
        if (std::find(chain.begin(), chain.end(), next) != chain.end()) continue;
        GameItem* other = grid.GetCell(next.column, next.row);
        if (!LiveTuzzle(other) || !other->CanMergeWith(mover)) continue;
        chain.push_back(next);
        Extend(grid, chain, depth - 1, visit);
        chain.pop_back();
    }
}

}  // namespace

void ForEachMergeChain(CauldraGrid& grid, int maxMerges, const std::function<void(const Chain&)>& visit) {
    for (int row = CauldraGrid::kRows - 1; row >= 0; --row)
        for (int column = 0; column < CauldraGrid::kColumns; ++column) {
            if (!LiveTuzzle(grid.GetCell(column, row))) continue;
            Chain chain{{column, row}};
            Extend(grid, chain, maxMerges, visit);
        }
}

}  // namespace game_testing
