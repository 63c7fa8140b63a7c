#pragma once
// The rules of rockon chatter that the in-game screen runs once an update
// (Playing::ChatterStep): who is below a held tuzzle, who may speak, and
// the saying itself.

#include <string>
#include <vector>

#include "foundation/time/tick_count.h"
#include "game/pieces/cauldra_grid.h"

class Rockon;

namespace ChatterRules {

// The first live rockon in the column below the row (top to bottom), or null.
Rockon* FindRockonBelow(const CauldraGrid& grid, int column, int row);
// The live rockons of rows 1 to 5, column by column.
std::vector<Rockon*> Speakers(const CauldraGrid& grid);
// With an actor: it says the chatter key unless it stands in row 0.
// Without: one of the speakers, chosen uniformly, says it.  The chat clock
// restarts when someone was asked; false when nobody was.
bool Say(const CauldraGrid& grid, Rockon* actor, const std::string& key, KrTickCount& chatClock);

}  // namespace ChatterRules
