#pragma once
// Fixed tables of the drop code: the coins of the puzzle refill and of the
// frenzy phase, and the colours of Arcade level 1's scripted first board.

#include <array>
#include <vector>

#include "game/playing/drop_records.h"

// The chance of one frenzy drop: with probability 1/oneIn the coin is
// `rare`, else `common` (coin sizes: 0 plain, 1 one coin, 5 five coins).
struct FrenzyCoinOdds {
    int oneIn = 1;
    int rare = 0;
    int common = 0;
    bool operator==(const FrenzyCoinOdds&) const = default;
};
FrenzyCoinOdds FrenzyCoinOddsFor(int level, bool expert);
// The coin size of one frenzy drop at the level (one uniform draw).
int FrenzyCoinSize(int level, bool expert);

// The refill of a puzzle board: n plain coins.
std::vector<Drop> PuzzleCoinDrops(int n);
// The refill of the frenzy phase: n coins of the level's values.
std::vector<Drop> FrenzyCoinDrops(int n, int level, bool expert);

// The 36 tuzzle colours that Arcade level 1 drops first, in order; six of
// them differ when diagonal neighbours may merge.
std::array<int, 36> LevelOneColours(bool diagonalMerges);
