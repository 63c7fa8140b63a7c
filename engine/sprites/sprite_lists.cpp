/*
 * Builds the one shared set of sprite lists during static initialisation and hands callers a
 * reference to it.
 */
#include "engine/sprites/sprite_lists.h"

#include "foundation/app/startup_objects.h"

namespace {

struct SpriteListsObject {
    SpriteListsObject() { Kr::EnsureStartupObjects(); }
    SpriteLists lists;
};

// After the screen shake (priority 103).
__attribute__((init_priority(104))) SpriteListsObject g_sprite_lists;

}  // namespace

SpriteLists& TheSpriteLists() { return g_sprite_lists.lists; }
