#pragma once
// The object part of a saved game: every live object of a running game,
// written after the state part and read back when the in-game screen is
// entered for a continued game.
//
// In file order (little-endian, strings as an int32 length and the bytes):
//   1. the cursor record (KrCursor::Serialize);
//   2. int32 count, then per object of the first object list its class name
//      and its own record (GameSprite::Serialize); balloons and tutorial
//      popups are left out and the count is patched to the records written;
//   3. int32 count, then the second object list the same way (progress
//      drips only);
//   4. int32 side-stack count (Stacker::StackCount);
//   5. the grid (CauldraGrid::Serialize): the tutorial's grid while the
//      tutorial is the current state, else the in-game screen's;
//   6. the in-game screen's own members (PlayingBase::SerializeGame).
//
// Reading recreates each object from its class name (MakeSavedObject) and
// brackets everything with the engine's re-attachment bookkeeping
// (KrSprite::BeginLoadRelinks / EndLoadRelinks), which is closed on every
// way out.  A failed read deletes every object it recreated (from both
// lists and from the grid) and leaves the side-stack count at 0; the reason
// is in Pieces::LoadFailure.
//
// The writer never writes an object whose class the reader cannot make
// again: such an object is left out like a balloon.

#include <cstdint>
#include <string_view>
#include <vector>

#include "foundation/files/save_stream.h"
#include "game/pieces/cauldra_grid.h"

class GameSprite;
class KrCursor;
class PlayingBase;

// What the object part reads and writes.
struct PlayingObjects {
    KrCursor* cursor = nullptr;
    std::vector<GameSprite*>* objects = nullptr;  // the first object list
    std::vector<GameSprite*>* drips = nullptr;    // the second object list
    CauldraGrid* grid = nullptr;
    PlayingBase* screen = nullptr;
    // How the grid's items are made again from their class names.
    GridItemMaker gridMaker = &MakeGridItemByName;

    // The application's: its cursor and two lists, the current grid
    // (Pieces::CurrentGrid) and the in-game screen (Pieces::Playing).
    static PlayingObjects OfApplication();
};

// Writes (stream.loading false) or reads the object part.  False on the
// first failure; a member left null fails at once.
bool SerializePlayingObjects(SaveStream stream, const PlayingObjects& parts);
// The same on the application's objects.
bool SerializePlayingObjects(SaveStream stream);

// ---- The class names the object part recreates.
// A default object of a first-list class name, null for a name the reader
// does not know.  Besides the 29 names of the saved game's table it makes
// the short-lived play sprites that may be alive at a save (GlorpMerge,
// RowBonus, ColBonus, BigMergeBonus, RockSmasherBonus, InterferenceSquare).
GameSprite* MakeSavedObject(std::string_view className);
// The second list's one class, "ProgressDrip"; null for any other name.
GameSprite* MakeSavedDrip(std::string_view className);
// Every name MakeSavedObject is asked for, in the order it tests them,
// with whether it can make it yet.
struct SavedObjectClass {
    const char* name;
    bool known;
};
std::vector<SavedObjectClass> SavedObjectClasses();
