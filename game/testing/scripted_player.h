#pragma once
// A player for game tests: looks at the board of the running in-game screen
// and drags one tuzzle onto a neighbour it merges with, through the mouse,
// as a person would.  Deterministic: the same board gives the same move, so
// with the random sequence seeded first a whole game plays the same way
// every run.

#include <functional>
#include <optional>

#include "foundation/math/kr_rect.h"
#include "game/pieces/cauldra_grid.h"
#include "game/testing/game_harness.h"

namespace game_testing {

struct BoardMove {
    GridCell from;
    GridCell to;
};

// The pixel at the centre of a cell.
KrPoint CellCentre(const CauldraGrid& grid, GridCell cell);

// A merge the board offers: the lowest row first, left to right, the first
// neighbour (of the eight) the piece merges with.  None on a board without one.
std::optional<BoardMove> FindMerge(CauldraGrid& grid);

class ScriptedPlayer {
public:
    ScriptedPlayer(GameHarness& game, Playing& playing) : game_(game), playing_(playing) {}

    // Waits (at most maxWait updates) until the screen takes input, then
    // drags the first merge found.  False when no input was taken in time or
    // the board offers no merge (then one update passes).
    bool PlayMove(int maxWait = 1500);
    // Plays moves until done() answers true, at most maxUpdates updates in
    // all; true when done() did.
    bool PlayUntil(const std::function<bool()>& done, int maxUpdates);

    int MovesPlayed() const { return moves_; }

private:
    GameHarness& game_;
    Playing& playing_;
    int moves_ = 0;
};

}  // namespace game_testing
