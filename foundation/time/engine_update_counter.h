#pragma once
// The count of engine updates: the engine's per-update hook adds one to it on
// every fixed-step update.  Tick counters on the engine clock read it and
// never write it; tests set it to drive them.

#include <atomic>
#include <cstdint>

extern std::atomic<std::uint32_t> EngineUpdateCounter;
