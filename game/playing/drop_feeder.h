#pragma once
// The drop feeder's one step: the next drop of the queue becomes a piece
// that falls into the top free cell of a column, shown one row above the
// board.  An empty queue drops a size-0 tuzzle of a random level colour.

#include <cstdint>
#include <vector>

#include "game/pieces/cauldra_grid.h"
#include "game/playing/drop_pieces.h"
#include "game/playing/drop_records.h"

struct FeedRules {
    int gameType = 0;
    // A rockon dropped in a Factory goal level counts for the goal.
    bool factoryGoalLevel = false;
    RockonOdds odds;
    std::vector<std::int32_t> colours;
    std::vector<std::int32_t> kinds;
};

// The piece made of the next drop (null when its kind makes no piece or the
// column is full); a restoring drop takes the first saved state.
GameItem* DropOne(CauldraGrid& grid, int column, std::vector<Drop>& queue, std::vector<SavedPieceState>& savedStates,
                  const FeedRules& rules);
