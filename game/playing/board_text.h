#pragma once
// A board of the grid written as level-data text and read back: the
// snapshots of the puzzle undo history.  The pieces themselves are made by
// the caller's maker (the in-game screen makes tuzzles and the pieces of
// other kinds), so that these rules stand alone.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "game/pieces/cauldra_grid.h"
#include "game/playing/level_text.h"

namespace BoardText {

// Makes the piece of a decoded cell (a tuzzle of kind 1 or 2 with its colour
// and size class, or a piece of kind 3..17); null for a kind it has no piece for.
using PieceMaker = std::function<std::unique_ptr<GameItem>(const LevelCell&)>;

// Rows 0..5, columns 0..5 in the writer's form (150 characters); an empty
// cell, or one whose item is dead or inactive, is three blanks.
std::string BoardToText(const CauldraGrid& grid);

// The piece of a three-character cell: tuzzle kinds with the cell's colour and
// size digit (a blank or other non-digit gives size 0), kinds 3..17 through the
// maker; null for an empty or unknown cell or a text of another length.
std::unique_ptr<GameItem> CellTextToPiece(std::string_view cell, const PieceMaker& make);

// Clears the grid (every piece deleted) and fills it from the text: an
// empty text gives 36 red size-0 tuzzles; otherwise up to six lines of cells
// separated by ".", blanks trimmed between cells; a line with more than six
// cells ends the reading.  Cells that make no piece stay empty.
void TextToBoard(CauldraGrid& grid, std::string_view text, const PieceMaker& make);

}  // namespace BoardText
