#pragma once
// The rules of merges and chains that need no running game: what a merge
// pays, the chain awards, the bonuses of a merge that grows a SuperGlorp or
// a MegaGlorp or joins two grown tuzzles, where a full tuzzle's combo shows,
// and which merges the first level's tutorial expects.
//
// The in-game screen asks these and then acts (sprites, sounds, payments).

#include <array>
#include <cstdint>

#include "game/pieces/cauldra_grid.h"

namespace MergeRules {

// The factory goal kinds, by their index in the level data.
enum Goal : int {
    kNoGoal = -1,
    kKillRockons = 0,
    kRowColMini = 1,
    kColMini = 2,
    kGetPoints = 3,
    kHitTargets = 4,
    kSuperGlorpGoal = 5,
    kMegaGlorpGoal = 6,
    kGlorpCombo = 7,
    kRowColFull = 8,
    kGetChains = 9,
};

// ---- Points.
// Points of one merge of two tuzzles before the multipliers.
inline constexpr int kMergePoints = 10;
// The chain multiplier of a payment: 2 x step, at most 50, and 1 for step
// 0.  A negative step counts as 0.
int ChainMultiplier(int chainStep);
// base x chain multiplier x level multiplier, held within 32 bits.
std::int32_t Payment(int base, int chainStep, int levelMultiplier);
// A score after a payment, held within 0 .. INT32_MAX.
std::int32_t AddToScore(std::int32_t score, std::int32_t points);

// ---- The bonus table.
enum class Bonus { kSuperGlorp, kMegaGlorp, kBigMerge, kFullColumn, kMiniColumn, kFullRow, kMiniRow };
struct BonusValue {
    int points = 0;
    int coins = 0;
    const char* sound = "";
};
BonusValue ValueOf(Bonus bonus);

// ---- Chain awards: the award number and the chain length (in pieces,
// counting the first) that earns it.
struct ChainAward {
    int award = 0;
    int length = 0;
};
inline constexpr std::array<ChainAward, 4> kChainAwards{{{4, 5}, {5, 10}, {6, 15}, {7, 20}}};

// ---- The bonuses of one merge of two tuzzles.
struct MergeBonus {
    // -1 none, 0 SuperGlorp (size 5 reached), 1 MegaGlorp (size 6 reached).
    int glorpKind = -1;
    // Both pieces had grown: 25 points, particles and the sound.
    bool bigMerge = false;
    // The big merge's own sprite (not when a SuperGlorp shows).
    bool bigMergeSprite = false;
    // The level's goal counter steps once.
    bool advanceGoal = false;
    bool operator==(const MergeBonus&) const = default;
};
// sizes before the merge, the absorber's size after; growthBonuses is false
// in Puzzle games and in the Arcade frenzy phase, where only the merge
// points and the big merge pay; goal is the factory goal of a goal level,
// else kNoGoal.
MergeBonus DecideMergeBonus(int moverSize, int targetSize, int sizeAfter, bool growthBonuses, int goal);

// ---- Where the combo of a full tuzzle shows: the top-left of this cell,
// on the other half of the board.
GridCell ComboAnchorCell(int column);

// ---- The first level's tutorial: whether a merge from one cell to another
// is the one the tutorial asks for at its step (steps past 1 ask nothing).
bool IsTutorialMerge(int step, GridCell from, GridCell to);

}  // namespace MergeRules
