#pragma once
// Boards a puzzle can no longer be solved from, whatever is played: the
// search gives them up without playing on.  Every rule here only promises
// what the game's rules make certain; a board it cannot judge is kept.
//
// What the rules give: glorp only adds up, and a tuzzle leaves the board
// full (down its column) or scrubbed away by a full tuzzle's scrub, which
// runs down the full tuzzle's column and along the row of each tuzzle of
// size 2 it meets.  A merge leaves the merged tuzzle in the target's cell;
// pieces move only down their own column, as far as the pieces under them
// are taken away; and only coins come in from the top.

#include <vector>

namespace content_check {

struct BoardPiece {
    enum Kind { kCoin, kTuzzle, kOther };
    Kind kind = kCoin;
    int column = 0;
    int row = 0;
    // Tuzzles only; the rainbow colour merges with every colour.
    int colour = 0;
    int size = 0;
    int amount = 0;
};

// The board as it stands between moves (every cell filled), the rainbow
// colour's number and the glorp that makes a tuzzle full.
bool CannotBeSolved(const std::vector<BoardPiece>& board, int rainbow, int full);

}  // namespace content_check
