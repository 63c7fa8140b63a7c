// A factory HIT_TARGETS level played on the in-game screen: the level shows
// its targets, and a full tuzzle sent down a target's column hits it.

#include <gtest/gtest.h>

#include "game/app/tuzzles_base.h"
#include "game/playing/merge_rules.h"
#include "game/playing/playing.h"
#include "game/playing/testing/board_layout.h"
#include "game/screen/bonus_popups.h"
#include "game/testing/game_harness.h"
#include "game/testing/scripted_player.h"
#include "platform/random.h"

namespace {

constexpr int kHitTargetsLevel = 6;

TargetBonus* LiveTarget() {
    for (GameSprite* sprite : TheApp().m_ObjectList)
        if (sprite != nullptr && !sprite->dead && sprite->IsTargetBonus()) return static_cast<TargetBonus*>(sprite);
    return nullptr;
}

class FactoryTargetsGameTest : public game_testing::GameTest {
protected:
    void TearDown() override {
        Game().StartAtTitle();
        platform::SeedRandom(1);
        GameTest::TearDown();
    }
};

TEST_F(FactoryTargetsGameTest, AFullTuzzleSentDownATargetsColumnHitsItAndStepsTheGoal) {
    Playing& playing = Game().StartMode(kFactoryGame, kHitTargetsLevel);
    ASSERT_TRUE(Game().StepUntil([&] { return playing.playSubstate == Playing::kPlaying; }, 3000));
    Game().CloseFactoryGuide();
    ASSERT_EQ(playing.factorySubType, 1);
    ASSERT_EQ(playing.goalKind, MergeRules::kHitTargets);
    ASSERT_TRUE(Game().StepUntil([] { return LiveTarget() != nullptr; }, 30 * 125)) << "the level shows a target";
    TargetBonus* target = LiveTarget();
    const int column = target->block.column;

    // Three grown red tuzzles at the foot of the target's column, no other
    // neighbours that merge: one drag down through them makes a full tuzzle
    // at the floor.
    std::vector<std::string> rows = {"123456", "456123", "123456", "456123", "123456", "456123"};
    for (int row : {3, 4, 5}) rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = 'g';
    playing_testing::LayOutBoard(Game(), playing, rows);
    ASSERT_FALSE(HasFatalFailure());
    const int progress = playing.m_GoalProgress;
    ASSERT_TRUE(Game().StepUntil([&] { return playing.CanAcceptInput(); }, 1500));
    std::vector<KrPoint> path;
    for (int row : {3, 4, 5}) path.push_back(game_testing::CellCentre(playing.grid, GridCell{column, row}));
    Game().DragThrough(path, 8);

    EXPECT_TRUE(Game().StepUntil([&] { return playing.m_GoalProgress == progress + 1; }, 1000))
        << "the target hit counts toward the goal";
    EXPECT_TRUE(Game().StepUntil([&] { return LiveTarget() != target; }, 10)) << "the hit target ends";
}

}  // namespace
