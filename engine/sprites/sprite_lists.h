#pragma once
// The engine's process-wide lists of sprites: the sprite manager's list,
// the sprites that have children, the sprites loaded from the current saved
// game, and the sprites that move in the fractional step; with the manager's
// switch and tick position and the saved-game loader's loading flag.

#include <cstdint>
#include <list>

class KrSprite;
class KrSerialSprite;

struct SpriteLists {
    // Sorted by plane, then layer, both descending; equal keys in show order.
    std::list<KrSprite*> manager;
    std::list<KrSprite*> parents;
    std::list<KrSerialSprite*> loaded;
    std::list<KrSprite*> fractional;

    // The manager is on from the start; once switched off it stays off.
    bool managerOn = true;
    // Made by the first sprite built while on; gone when it empties.
    bool managerExists = false;
    // The entry the running TickAll visits next (valid while ticking).
    bool ticking = false;
    std::list<KrSprite*>::iterator tickNext;

    // Set by the saved-game loader while it reads a saved game's objects.
    bool loading = false;

    // Per-save identities: the current save's number and the last id given.
    std::uint32_t saveGeneration = 0;
    std::uint32_t lastSaveId = 0;
};

// The one set of lists, built before the program's entry point after the
// screen shake (engine_startup_objects.h gives the order).
SpriteLists& TheSpriteLists();
