#pragma once
// The program's random generator.
//
// Game rules were tuned against the classic linear congruential generator
// with a range of 0..32767, so that is what every caller gets here, never the
// C library's rand().  The shared sequence is per thread and starts at seed 1
// on every thread, as the game expects.

#include <cstdint>

namespace platform {

inline constexpr int kRandomMax = 32767;

class RandomGenerator {
public:
    explicit RandomGenerator(std::uint32_t seed = 1) : state_(seed) {}

    void Seed(std::uint32_t seed) { state_ = seed; }

    // Next value in 0..kRandomMax.
    int Next() {
        state_ = state_ * 214013u + 2531011u;
        return static_cast<int>((state_ >> 16) & 0x7FFFu);
    }

    std::uint32_t State() const { return state_; }

private:
    std::uint32_t state_;
};

// The calling thread's shared sequence.
void SeedRandom(std::uint32_t seed);
int Random();
// Where the calling thread's sequence stands: seeded with this value, it
// goes on from there.
std::uint32_t RandomState();

}  // namespace platform
