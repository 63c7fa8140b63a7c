#pragma once
// What the factory check's players read off a factory level's board: the
// level's kind and goal, the columns holding a target, the sunshine
// tuzzles, the switches, and the line bonuses a chain earns for a line goal.

#include <array>

#include "game/pieces/cauldra_grid.h"
#include "game/playing/playing.h"
#include "game/playing/row_col_bonus.h"
#include "game/testing/merge_chains.h"

namespace content_check {

// Factory levels by kind (Playing::factorySubType).
inline constexpr int kSunshineLevel = 0;
inline constexpr int kGoalLevel = 1;
inline constexpr int kSwitchLevel = 2;

bool IsLiveItem(GameItem* item);
bool IsSunshine(GameItem* item);

class FactoryBoard {
public:
    explicit FactoryBoard(Playing& playing);

    Playing& playing() const { return playing_; }
    CauldraGrid& grid() const { return grid_; }
    // The goal kind of a goal level, -1 in sunshine and switch levels.
    int goal() const { return goal_; }
    bool LineGoal() const { return rule_ != LineBonus::GoalRule::kPlain; }
    bool HasTarget(int column) const { return target_[static_cast<std::size_t>(column)]; }
    // LevelEndRules::SwitchState of the column (idle outside switch levels).
    int SwitchState(int column) const;
    bool AnyArmed() const;
    // The glorp of the chain's pieces.
    int Glorp(const game_testing::Chain& chain) const;
    // The super and mega glorps the chain's merges make, as the game's
    // merge bonus counts them (a piece grown past its partners' sizes).
    struct GlorpBonuses {
        int super = 0;
        int mega = 0;
        int Points() const;  // the points the game pays for them
    };
    GlorpBonuses Bonuses(const game_testing::Chain& chain) const;
    // The steps of a SUPER_GLORP or MEGA_GLORP goal the chain makes, 0 for
    // the other goals.
    int GlorpGoalSteps(const game_testing::Chain& chain) const;
    // The combo a full tuzzle of the given glorp makes when it is sent down
    // from the cell: its glorp and that of the tuzzles it scrubs below.
    int ComboFrom(GridCell at, int amount) const;
    // The goal's line bonuses the chain's merges earn, each judged on the
    // board as the drag leaves it at that merge; 0 outside line goals.
    int LineBonuses(const game_testing::Chain& chain) const;

private:
    Playing& playing_;
    CauldraGrid& grid_;
    int goal_ = -1;
    LineBonus::GoalRule rule_ = LineBonus::GoalRule::kPlain;
    std::array<bool, CauldraGrid::kColumns> target_{};
};

// How far the level's goal has come: sunshine delivered, goal count or
// switches locked; and what it needs.
int GoalProgress(const Playing& playing);
int GoalRequired(const Playing& playing);

}  // namespace content_check
