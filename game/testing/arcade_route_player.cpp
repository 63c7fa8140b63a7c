/*
 * Picks the mouse drags that bring an Arcade game to its loss. Each move takes a fresh view of the
 * board, scores every chain the search offers and drags through the best one, or through the
 * longest when all of them break a rule.
 */
#include "game/testing/arcade_route_player.h"

#include <algorithm>
#include <array>

#include "game/playing/playing.h"
#include "game/testing/scripted_player.h"

namespace game_testing {

namespace {

bool Live(GameItem* item) { return item != nullptr && item->IsLive(); }

// What the player knows of each cell.
struct BoardView {
    // Row 0 is the top: "under" means a live piece stands higher in the same column, "above" that
    // a rockon stands lower.
    std::array<std::array<bool, CauldraGrid::kRows>, CauldraGrid::kColumns> underRockon{};
    std::array<std::array<bool, CauldraGrid::kRows>, CauldraGrid::kColumns> underMiner{};
    std::array<std::array<bool, CauldraGrid::kRows>, CauldraGrid::kColumns> aboveRockon{};

    explicit BoardView(CauldraGrid& grid) {
        for (int column = 0; column < CauldraGrid::kColumns; ++column) {
            bool rockon = false, miner = false;
            for (int row = 0; row < CauldraGrid::kRows; ++row) {
                // Stored before the cell itself is looked at, so a piece is not under itself.
                underRockon[column][row] = rockon;
                underMiner[column][row] = miner;
                GameItem* item = grid.GetCell(column, row);
                rockon |= Live(item) && item->IsRockon();
                miner |= Live(item) && item->IsMiner();
            }
            rockon = false;
            for (int row = CauldraGrid::kRows - 1; row >= 0; --row) {
                aboveRockon[column][row] = rockon;
                GameItem* item = grid.GetCell(column, row);
                rockon |= Live(item) && item->IsRockon();
            }
        }
    }

    // -1 for a chain that breaks a rule; else higher is better.
    int Score(const Chain& chain) const {
        const GridCell end = chain.back();
        if (aboveRockon[end.column][end.row]) return -1;
        for (const GridCell c : chain)
            if (underMiner[c.column][c.row]) return -1;
        // Three cells all under a rockon score 3 + 2 * 100 + 50 = 253. With the default of five
        // merges the length is at most 6, so it only decides between chains equal in rockon cells.
        int score = static_cast<int>(chain.size());
        // The end cell is left out because it keeps the merged piece; only the cells before it are
        // emptied.
        for (std::size_t i = 0; i + 1 < chain.size(); ++i)
            if (underRockon[chain[i].column][chain[i].row]) score += 100;
        if (underRockon[end.column][end.row]) score += 50;
        return score;
    }
};

}  // namespace

Chain ChooseLosingChain(CauldraGrid& grid, int maxMerges) {
    const BoardView view(grid);
    Chain best;
    int bestScore = 0;
    Chain longest;
    ForEachMergeChain(grid, maxMerges, [&](const Chain& chain) {
        const int score = view.Score(chain);
        // Starting from 0 shuts out the -1 of a broken rule, and among equal scores the first
        // chain found stays.
        if (score > bestScore) {
            bestScore = score;
            best = chain;
        }
        if (chain.size() > longest.size()) longest = chain;
    });
    return best.empty() ? longest : best;
}

bool LosingPlayer::DragMove() {
    const Chain chain = ChooseLosingChain(playing_.grid);
    if (chain.empty()) return false;
    std::vector<KrPoint> points;
    for (const GridCell cell : chain) points.push_back(CellCentre(playing_.grid, cell));
    game_.DragThrough(points, 8);
    // A chain of n cells makes n - 1 merges.
    merges_ += static_cast<int>(chain.size()) - 1;
    return true;
}

}  // namespace game_testing
