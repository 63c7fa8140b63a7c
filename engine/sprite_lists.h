#pragma once
// The engine's process-wide lists of sprites: the sprite manager's list,
// the sprites that have children, the sprites loaded from the current saved
// game, and the sprites that move in the fractional step.

#include <list>

class KrSprite;

struct SpriteLists {
    std::list<KrSprite*> manager;
    std::list<KrSprite*> parents;
    std::list<KrSprite*> loaded;
    std::list<KrSprite*> fractional;
};
