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

// What the players of the game tests share: waiting until the screen takes
// input, one move at a time, and playing on until a condition holds.
class BoardPlayer {
public:
    BoardPlayer(GameHarness& game, Playing& playing) : game_(game), playing_(playing) {}
    virtual ~BoardPlayer() = default;
    BoardPlayer(const BoardPlayer&) = delete;
    BoardPlayer& operator=(const BoardPlayer&) = delete;

    // Waits (at most maxWait updates) until the screen takes input, then
    // drags the player's move.  False when no input was taken in time or
    // the board offers no move (then one update passes).
    bool PlayMove(int maxWait = 1500);
    // Plays moves until done() answers true, at most maxUpdates updates in
    // all; true when done() did.
    bool PlayUntil(const std::function<bool()>& done, int maxUpdates);

    int MovesPlayed() const { return moves_; }

protected:
    // Drags the player's move on the board as it stands; false when the
    // board offers none.
    virtual bool DragMove() = 0;

    GameHarness& game_;
    Playing& playing_;

private:
    int moves_ = 0;
};

// Drags the first merge found.
class ScriptedPlayer : public BoardPlayer {
public:
    using BoardPlayer::BoardPlayer;

private:
    bool DragMove() override;
};

}  // namespace game_testing
