/*
 * Defines the one shared update counter, which starts at 0.
 */
#include "foundation/time/engine_update_counter.h"

std::atomic<std::uint32_t> EngineUpdateCounter{0};
