#pragma once
// What a scrub's glorp does when it arrives: the rules behind
// Playing::SpawnExcessGlorpBall.  On a factory switch level whose chamber is
// already full (and not draining), scrubbed glorp is excess: once the excess
// passes a fifth of the level's glorp quota it is thrown out of the cauldra
// as bouncing glorp balls (ExcessGlorpBall), about one ball in four units.

#include <array>
#include <cstdint>
#include <vector>

#include "foundation/math/kr_rect.h"

namespace ScrubResults {

inline constexpr int kColours = 8;

// The excess is released when 100 x its sum is greater than 20 x the quota.
bool ExcessReleaseDue(const std::array<std::int32_t, kColours>& excess, std::int32_t quota);

// One ball to throw: its colour, the unit it stands for (counted from 0
// over every unit walked), the random factor g (62..125) and its start
// delay g x unit / 6; its first wall (direction 0) at x with its bounce.
struct ExcessBall {
    int colour = 0;
    int unit = 0;
    int factor = 0;
    int delay = 0;
    int wallX = 0;
    double wallBounce = 1.0;
};

// Walks the colours 0..7 and each colour's units; each unit becomes a ball
// with a chance of 1 in 4 (two random bits both set).  The first wall is,
// with a chance of 1 in 2, at a random x from the board's middle to its
// right edge (bounce 1.0), else at the right edge (bounce 0.7).  Counts
// below 0 count as 0; at most kMaxUnits units are walked.
inline constexpr int kMaxUnits = 10000;
std::vector<ExcessBall> PlanExcessBalls(const std::array<std::int32_t, kColours>& excess, const KrRect& board,
                                        int cellSize);

}  // namespace ScrubResults
