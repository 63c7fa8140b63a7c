/*
 * Holds the one shared set of sprite step hooks, built on first use.
 */
#include "engine/engine_tick_hooks.h"

SpriteStepHooks& TheSpriteStepHooks() {
    static SpriteStepHooks hooks;
    return hooks;
}
