/*
 * Reads a factory level's state for a player that has to choose a chain. The constructor settles
 * the goal, the line rule and the target columns once, while the other methods look at the grid
 * and the switches at each call. The chain methods take the first cell as the dragged piece and
 * walk the rest in order, working out what the merges would give without playing them.
 * GoalProgress and GoalRequired stand apart and need only the Playing object.
 */
#include "tools/content_check/factory_board.h"

#include <algorithm>

#include "game/app/tuzzles_base.h"
#include "game/pieces/piece_types.h"
#include "game/pieces/tuzzle.h"
#include "game/playing/level_end_rules.h"
#include "game/playing/merge_rules.h"
#include "game/screen/bonus_popups.h"

namespace content_check {

bool IsLiveItem(GameItem* item) { return item != nullptr && item->IsLive(); }
bool IsSunshine(GameItem* item) { return IsLiveItem(item) && item->GetType() == PieceType::SunshineTuzzle; }

FactoryBoard::FactoryBoard(Playing& playing) : playing_(playing), grid_(playing.grid) {
    // Outside goal levels goal_ keeps its -1; a goal that matches none of the three line kinds
    // leaves rule_ at kPlain, which LineGoal reads as no line goal.
    if (playing.factorySubType == kGoalLevel) goal_ = playing.goalKind;
    if (goal_ == MergeRules::kRowColMini) rule_ = LineBonus::GoalRule::kRowColMini;
    if (goal_ == MergeRules::kColMini) rule_ = LineBonus::GoalRule::kColMini;
    if (goal_ == MergeRules::kRowColFull) rule_ = LineBonus::GoalRule::kRowColFull;
    // Targets are recorded only here, so HasTarget keeps answering for the moment of construction;
    // build a new FactoryBoard once targets have changed.
    for (GameSprite* sprite : TheApp().m_ObjectList)
        if (sprite != nullptr && !sprite->dead && sprite->IsTargetBonus()) {
            const int column = static_cast<TargetBonus*>(sprite)->block.column;
            if (column >= 0 && column < CauldraGrid::kColumns) target_[static_cast<std::size_t>(column)] = true;
        }
}

int FactoryBoard::SwitchState(int column) const {
    if (playing_.factorySubType != kSwitchLevel) return LevelEndRules::kIdle;
    return LevelEndRules::SwitchStateAt(playing_.switchWord, column);
}

bool FactoryBoard::AnyArmed() const {
    for (int c = 0; c < CauldraGrid::kColumns; ++c)
        if (SwitchState(c) == LevelEndRules::kArmed) return true;
    return false;
}

// Each cell of the chain must hold a piece, since the result of GetCell is used without a null
// test.
int FactoryBoard::Glorp(const game_testing::Chain& chain) const {
    int amount = 0;
    for (const GridCell c : chain) amount += grid_.GetCell(c.column, c.row)->GlorpAmount();
    return amount;
}

int FactoryBoard::GlorpBonuses::Points() const {
    return super * MergeRules::ValueOf(MergeRules::Bonus::kSuperGlorp).points +
           mega * MergeRules::ValueOf(MergeRules::Bonus::kMegaGlorp).points;
}

// An empty chain, or one that does not start on a tuzzle, earns nothing.
FactoryBoard::GlorpBonuses FactoryBoard::Bonuses(const game_testing::Chain& chain) const {
    GlorpBonuses bonuses;
    auto* mover = chain.empty() ? nullptr : dynamic_cast<Tuzzle*>(grid_.GetCell(chain[0].column, chain[0].row));
    if (mover == nullptr) return bonuses;
    Tuzzle::Growth piece{mover->Amount(), mover->Size()};
    for (std::size_t i = 1; i < chain.size(); ++i) {
        auto* target = dynamic_cast<Tuzzle*>(grid_.GetCell(chain[i].column, chain[i].row));
        if (target == nullptr) break;
        const Tuzzle::Growth grown = Tuzzle::GrowthAfterAbsorbing(target->Amount(), target->Size(), piece.amount, piece.size);
        // The result must outgrow both partners: two of size 4 growing to 5 count one super, but a
        // 5 that takes in a 4 and stays 5 counts none. A jump from 4 straight to 6 counts as a
        // mega only.
        if (grown.size > std::max(piece.size, target->Size())) {
            if (grown.size == 5) ++bonuses.super;
            if (grown.size == 6) ++bonuses.mega;
        }
        piece = grown;
    }
    return bonuses;
}

int FactoryBoard::GlorpGoalSteps(const game_testing::Chain& chain) const {
    if (goal_ != MergeRules::kSuperGlorpGoal && goal_ != MergeRules::kMegaGlorpGoal) return 0;
    const GlorpBonuses bonuses = Bonuses(chain);
    // A mega also advances a super goal: one super and one mega make 2 steps there, but 1 step of
    // a mega goal.
    return goal_ == MergeRules::kSuperGlorpGoal ? bonuses.super + bonuses.mega : bonuses.mega;
}

int FactoryBoard::ComboFrom(GridCell at, int amount) const {
    // The cell's own piece is not read, as the amount stands for it: 15 sent down over tuzzles of
    // 5 and 10 gives 30.
    int combo = amount;
    for (int row = at.row + 1; row < CauldraGrid::kRows; ++row) {
        GameItem* item = grid_.GetCell(at.column, row);
        if (IsLiveItem(item) && item->IsTuzzle()) combo += item->GlorpAmount();
    }
    return combo;
}

int FactoryBoard::LineBonuses(const game_testing::Chain& chain) const {
    if (!LineGoal()) return 0;
    LineBonus::BoardView view = LineBonus::ViewOf(grid_);
    // Taken before the loop empties the first cell; the dragged colour is then painted into each
    // target. For a line goal the chain must not be empty.
    const int colour = view.At(chain.front().column, chain.front().row);
    int earned = 0;
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
        view.Set(chain[i].column, chain[i].row, LineBonus::kEmpty);
        view.Set(chain[i + 1].column, chain[i + 1].row, colour);
        if (LineBonus::Decide(view, chain[i + 1].column, chain[i + 1].row, rule_).advanceGoal) ++earned;
    }
    return earned;
}

// Any kind other than sunshine or goal is counted as a switch level. GoalRequired branches the
// same way, so the two numbers share a unit.
int GoalProgress(const Playing& playing) {
    if (playing.factorySubType == kSunshineLevel) return playing.sunshineCounter;
    if (playing.factorySubType == kGoalLevel) return playing.m_GoalProgress;
    int locked = 0;
    for (int c = 0; c < LevelEndRules::kSwitchColumns; ++c)
        locked += LevelEndRules::SwitchStateAt(playing.switchWord, c) == LevelEndRules::kLocked ? 1 : 0;
    return locked;
}

int GoalRequired(const Playing& playing) {
    if (playing.factorySubType == kSunshineLevel) return playing.sunshineTarget;
    if (playing.factorySubType == kGoalLevel) return playing.m_GoalTarget;
    return LevelEndRules::kSwitchColumns;
}

}  // namespace content_check
