#include "tools/content_check/greedy_chain_player.h"

#include "game/playing/level_end_rules.h"
#include "game/playing/merge_rules.h"
#include "tools/content_check/factory_board.h"

namespace content_check {

namespace {

using game_testing::Chain;

constexpr int kGreedyMerges = 9;

// What the move itself does for the level's goal, in steps of the goal.
int GoalSteps(const FactoryBoard& board, const Chain& chain, bool full) {
    int steps = board.LineBonuses(chain) + board.GlorpGoalSteps(chain);
    if (board.goal() == MergeRules::kGetChains && static_cast<int>(chain.size()) >= board.playing().m_GoalParam) ++steps;
    if (!full) return steps;
    // The full tuzzle goes down its column.
    const GridCell at = chain.back();
    for (int row = at.row + 1; row < CauldraGrid::kRows; ++row) {
        GameItem* item = board.grid().GetCell(at.column, row);
        if (board.goal() == MergeRules::kKillRockons && IsLiveItem(item) && item->IsRockon()) ++steps;
        // It lights an unlit sunshine and ends a lit one.
        if (IsSunshine(item)) steps += item->WantsToAct() ? 1 : -1;
    }
    if (board.goal() == MergeRules::kGlorpCombo && board.ComboFrom(at, board.Glorp(chain)) >= board.playing().m_GoalParam)
        ++steps;
    if (board.goal() == MergeRules::kHitTargets && board.HasTarget(at.column)) ++steps;
    if (board.SwitchState(at.column) == LevelEndRules::kArmed) ++steps;
    return steps;
}

}  // namespace

Chain ChooseGreedyChain(Playing& playing) {
    const FactoryBoard board(playing);
    Chain best;
    int bestScore = -1000000;
    game_testing::ForEachMergeChain(playing.grid, kGreedyMerges, [&](const Chain& chain) {
        const int glorp = board.Glorp(chain);
        const bool full = glorp >= playing.grid.tuzzle_merges;
        int score = 10 * glorp + (full ? 200 : 0) + 2000 * GoalSteps(board, chain, full);
        // In a points level the points the move's glorp bonuses earn.
        if (board.goal() == MergeRules::kGetPoints) score += board.Bonuses(chain).Points() / 5;
        if (score > bestScore) {
            bestScore = score;
            best = chain;
        }
    });
    return best;
}

}  // namespace content_check
