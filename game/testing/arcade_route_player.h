#pragma once
// The player that loses an Arcade game on purpose, by the mouse: the same
// rule as the window tests' player (game/testing/arcade_route.py), here
// over the board itself.
//
// A rockon reaches the side stack when the pieces under it go, and six on
// the stack lose the game.  So the player drags chains of merges (more glorp
// per move, so the rockons come sooner), prefers chains that empty cells
// under a rockon, never ends a chain above a rockon in its column (a full
// tuzzle sent down from there would scrub the rockon away) and never touches
// a cell under the miner (at the floor he smashes a rockon of the stack).

#include <vector>

#include "game/pieces/cauldra_grid.h"
#include "game/testing/game_harness.h"
#include "game/testing/merge_chains.h"
#include "game/testing/scripted_player.h"

namespace game_testing {

// The chain the player takes on this board (chains of at most maxMerges
// merges); empty when the board offers no merge.  A board on which every
// merge breaks a rule above gets its longest chain.
Chain ChooseLosingChain(CauldraGrid& grid, int maxMerges = 5);

// Drags the chosen chain through the cells' centres.
class LosingPlayer : public BoardPlayer {
public:
    using BoardPlayer::BoardPlayer;

    int MergesDragged() const { return merges_; }

private:
    bool DragMove() override;

    int merges_ = 0;
};

}  // namespace game_testing
