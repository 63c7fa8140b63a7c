#pragma once
// How the pieces reach the game around them: the in-game state (the one
// PlayingBase), the tutorial's grid, the current grid, the pointer warp, and
// the reason the last load of a piece failed.
//
// Current grid: while the application's current state is the tutorial
// (state 7) the tutorial's grid, otherwise the in-game state's grid.  With
// neither set, an empty grid with no geometry.

#include <functional>
#include <string>

class CauldraGrid;
class PlayingBase;
struct Overlays;

namespace Pieces {

inline constexpr int kTutorialStateIndex = 7;

// The in-game state; null until it is made.
PlayingBase* Playing();
void SetPlaying(PlayingBase* playing);
// The tutorial state's grid (null: none).
void SetTutorialGrid(CauldraGrid* grid);
CauldraGrid& CurrentGrid();
// The current grid's square size in pixels.
int SquareSize();

// Where the application's current state index comes from (the game
// application's switch by default).  Tests set their own.
void SetStateIndexSource(std::function<int()> source);

// Moves the mouse pointer to a screen position (the engine application's
// pointer operation by default; tests record it).
void WarpPointer(int x, int y);
void SetPointerWarper(std::function<void(int, int)> warper);

// The image bank the pieces draw from: the application's, or the one a
// test set (null: none; pieces then show no picture).  Setting another one
// releases what was made from the last (ReleaseBankCaches, app_caches.h).
Overlays* Bank();
void SetBank(Overlays* bank);

// A load of a piece records why it failed; the grid's load reports it.
// NoteLoadFailure keeps the first reason since the last ClearLoadFailure and
// returns false, so that a check reads `return Pieces::NoteLoadFailure("...")`.
bool NoteLoadFailure(const std::string& reason);
const std::string& LoadFailure();
void ClearLoadFailure();

}  // namespace Pieces
