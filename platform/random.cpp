/*
 * Keeps one generator for each thread, so callers share no state and need no lock.
 */
#include "platform/random.h"

namespace platform {

namespace {
thread_local RandomGenerator t_generator;
}

void SeedRandom(std::uint32_t seed) { t_generator.Seed(seed); }

int Random() { return t_generator.Next(); }

std::uint32_t RandomState() { return t_generator.State(); }

}  // namespace platform
