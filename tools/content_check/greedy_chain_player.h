#pragma once
// The factory check's second player, simpler than the factory player: it
// looks one move ahead and no further.  Of every chain of one colour (up to
// nine merges) it takes the one whose own result is worth most: the glorp
// it gathers, a full tuzzle made, and what the move itself does for the
// level's goal (a chain of the goal's length, a line bonus the goal counts,
// a full tuzzle landing on rockons, a target, an unlit sunshine or the
// armed switch, the combo its scrub makes).  It never builds a piece up towards where a later move
// would count, as the factory player does.

#include "game/playing/playing.h"
#include "game/testing/merge_chains.h"

namespace content_check {

// The chain the greedy player takes on the board as it stands; empty when
// the board offers no merge.
game_testing::Chain ChooseGreedyChain(Playing& playing);

}  // namespace content_check
