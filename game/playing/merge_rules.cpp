/*
 * Holds the arithmetic and decisions of a merge: points for a chain, bonus values, which bonuses a
 * merge earns, and which moves the tutorial accepts. The functions keep no state and only return
 * results, so applying them is left to the caller. Payment scales a base through ChainMultiplier,
 * and AddToScore then adds points to a score.
 */
#include "game/playing/merge_rules.h"

#include <algorithm>
#include <limits>

namespace MergeRules {

namespace {
constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();
}  // namespace

int ChainMultiplier(int chainStep) {
    if (chainStep <= 0) return 1;
    // The cap joins the formula without a jump: step 24 gives 48, and step 25 and beyond give 50.
    if (chainStep >= 25) return 50;
    return 2 * chainStep;
}

std::int32_t Payment(int base, int chainStep, int levelMultiplier) {
    const std::int64_t points =
        static_cast<std::int64_t>(levelMultiplier) * ChainMultiplier(chainStep) * static_cast<std::int64_t>(base);
    return static_cast<std::int32_t>(std::clamp(points, kInt32Min, kInt32Max));
}

std::int32_t AddToScore(std::int32_t score, std::int32_t points) {
    const std::int64_t sum = static_cast<std::int64_t>(score) + points;
    // The lower bound is 0, so negative points cannot take a score below zero.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, 0, kInt32Max));
}

BonusValue ValueOf(Bonus bonus) {
    switch (bonus) {
        case Bonus::kSuperGlorp: return {1000, 5, "states/playing/bonus/superglorp.ogg"};
        case Bonus::kMegaGlorp: return {2500, 10, "states/playing/bonus/megaglorp.ogg"};
        case Bonus::kBigMerge: return {25, 0, "states/playing/tuzzle/bigmerge.ogg"};
        case Bonus::kFullColumn: return {2000, 10, "states/playing/bonus/rowcolbonus.ogg"};
        case Bonus::kMiniColumn: return {1000, 5, "states/playing/bonus/rowcolbonus.ogg"};
        case Bonus::kFullRow: return {1000, 10, "states/playing/bonus/rowcolbonus.ogg"};
        case Bonus::kMiniRow: return {500, 5, "states/playing/bonus/rowcolbonus.ogg"};
    }
    return {};
}

MergeBonus DecideMergeBonus(int moverSize, int targetSize, int sizeAfter, bool growthBonuses, int goal) {
    MergeBonus result;
    const int largestBefore = std::max(moverSize, targetSize);
    // Only real growth counts: sizes 5 and 3 that end at 5 earn no glorp bonus.
    if (growthBonuses && sizeAfter > largestBefore) {
        if (sizeAfter == 5) {
            result.glorpKind = 0;
            result.advanceGoal = goal == kSuperGlorpGoal;
        } else if (sizeAfter == 6) {
            result.glorpKind = 1;
            // Reaching size 6 also advances a goal that asks for the smaller glorp.
            result.advanceGoal = goal == kMegaGlorpGoal || goal == kSuperGlorpGoal;
        }
    }
    result.bigMerge = moverSize > 0 && targetSize > 0;
    // A glorp bonus suppresses the big merge sprite, but bigMerge itself stays set.
    result.bigMergeSprite = result.bigMerge && result.glorpKind < 0;
    return result;
}

// Columns 0 to 2 move three to the right and 3 to 5 move two to the left: 2 gives 5, 3 gives 1.
GridCell ComboAnchorCell(int column) { return GridCell{column <= 2 ? column + 3 : column - 2, 1}; }

bool IsTutorialMerge(int step, GridCell from, GridCell to) {
    if (step == 0) return from == GridCell{2, 2} && to == GridCell{3, 2};
    if (step == 1) return from == GridCell{3, 2} && to == GridCell{4, 3};
    return true;
}

}  // namespace MergeRules
