// The scrub's combo and rock-smasher bonus, the floor shake and a hit target
// on the in-game screen of a running game.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "game/app/tuzzles_base.h"
#include "game/pieces/balloon.h"
#include "game/pieces/pieces_context.h"
#include "game/pieces/stacker.h"
#include "game/pieces/tuzzle.h"
#include "game/playing/merge_rules.h"
#include "game/playing/playing.h"
#include "game/screen/bonus_popups.h"
#include "game/screen/popup_image.h"
#include "game/playing/testing/arcade_game_fixture.h"
#include "game/testing/game_harness.h"

namespace {

// The tests call the in-game screen's bonus methods directly and compare score, counters and
// sprites before and after a call. Bonuses and popups appear as sprites in the app's object list,
// from which Live picks those of one type that are not marked dead. Older sprites may still be
// listed, so the checks count the growth and read the newest from the end. Mode and goal fields
// are set by hand, and tests that change gameType put it back to 0.
template <typename T>
std::vector<T*> Live(const std::vector<GameSprite*>& list) {
    std::vector<T*> found;
    for (GameSprite* s : list)
        if (auto* t = dynamic_cast<T*>(s); t != nullptr && !s->dead) found.push_back(t);
    return found;
}

class ScrubBonusGameTest : public playing_testing::ArcadeGameTest {
protected:
    void SetUp() override {
        ArcadeGameTest::SetUp();
        playing_->m_LevelMultiplier = 1;
    }
    int Score() const { return TheApp().m_Game.score; }
    std::vector<GameSprite*>& Objects() { return TheApp().m_ObjectList; }
};

// A threshold counts when the slot's sum goes from below it to it or past it, and one call pays
// once. 9 + 1 reaches 10 and pays 500; 19 + 12 = 31 passes both 20 and 30 but pays just the 1000
// of 20; 0 + 55 pays the first threshold, 500; 50 + 20 crosses nothing new and pays 0.
TEST_F(ScrubBonusGameTest, TheComboPaysTheFirstThresholdItCrossesAndShowsTheNewCount) {
    // In Puzzle no award is checked (an award would open its popup).
    playing_->gameType = 1;
    struct Case {
        int before, amount, points;
    };
    // (glorp already in the slot, glorp added, points paid)
    const Case cases[] = {{0, 9, 0},     {8, 4, 500},   {9, 1, 500},    {19, 12, 1000}, {29, 1, 1500},
                          {35, 5, 2500}, {45, 10, 5000}, {50, 20, 0},   {0, 55, 500},   {10, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.before << " + " << c.amount);
        playing_->m_ScrubCounters[3].fill(0);
        // The earlier glorp sits under colour 1 and the new glorp comes in as colour 2, so the
        // combo has to add up the whole slot, not one colour.
        playing_->m_ScrubCounters[3][1] = c.before;
        const int score = Score();
        playing_->ShowCombo(3, c.amount, 2);
        EXPECT_EQ(Score() - score, c.points);
        EXPECT_EQ(playing_->m_ScrubCounters[3][2], c.amount);
        if (c.amount != 0) {
            EXPECT_EQ(playing_->m_ComboDisplay.count, std::min(c.before + c.amount, 99));
        }
    }
    playing_->ResetComboCount();
    EXPECT_EQ(playing_->m_ComboDisplay.count, 0);
    // A slot or colour off the table changes nothing.
    const int score = Score();
    // Slots run from 0 to 9 and colours from 0 to 7; the four pairs sit just outside. An amount of
    // 50 is large enough to cross thresholds, so an unchanged score shows the call was turned
    // away.
    for (const auto& [slot, colour] : {std::pair{-1, 0}, std::pair{10, 0}, std::pair{0, 8}, std::pair{0, -1}})
        playing_->ShowCombo(slot, 50, colour);
    EXPECT_EQ(Score(), score);
    EXPECT_EQ(playing_->m_ComboDisplay.count, 0);
    playing_->gameType = 0;
}

// The bonus follows the slot's running total after the call, not the count handed in: totals of 2,
// 3 and 4 pay, 1 and 5 do not. Unlike the combo, a jump past those totals pays nothing, as the
// call with 5 at once shows.
TEST_F(ScrubBonusGameTest, TwoThreeAndFourRockonsOfOneScrubShowTheSmasherBonusOnce) {
    struct Step {
        int count;
        int bonusKind;  // -1: none
        int points, coins;
    };
    // One slot: 1, then 1 more (2: kind 0), then 1 (3: kind 1), then 1 (4: kind 2), then 1 (5: none).
    const Step steps[] = {{1, -1, 0, 0}, {1, 0, 500, 5}, {1, 1, 1000, 10}, {1, 2, 2000, 15}, {1, -1, 0, 0}};
    playing_->m_RockonsSmashed[2] = 0;
    for (const Step& s : steps) {
        const int score = Score();
        // No update runs between the steps, so earlier popups can still be in the list and the
        // difference tells what this call added.
        const std::size_t coinPopups = Live<EarnedPopup>(Objects()).size();
        const std::size_t bonuses = Live<RockSmasherBonus>(Objects()).size();
        playing_->ShowRockSmasherBonus(2, s.count, 300, 200);
        EXPECT_EQ(Score() - score, s.points);
        const std::vector<EarnedPopup*> paid = Live<EarnedPopup>(Objects());
        ASSERT_EQ(paid.size(), coinPopups + (s.coins > 0 ? 1 : 0));
        if (s.coins > 0) {
            EXPECT_EQ(paid.back()->block.coins, s.coins);
        }
        const std::vector<RockSmasherBonus*> now = Live<RockSmasherBonus>(Objects());
        ASSERT_EQ(now.size(), bonuses + (s.bonusKind >= 0 ? 1 : 0));
        if (s.bonusKind >= 0) {
            EXPECT_EQ(now.back()->block.kind, s.bonusKind);
            EXPECT_EQ(now.back()->block.x, 300);
        }
    }
    // Five at once: no bonus.
    playing_->m_RockonsSmashed[4] = 0;
    const std::size_t bonuses = Live<RockSmasherBonus>(Objects()).size();
    playing_->ShowRockSmasherBonus(4, 5, 0, 0);
    EXPECT_EQ(Live<RockSmasherBonus>(Objects()).size(), bonuses);
    // During a movie nothing is counted.
    playing_->playSubstate = Playing::kMovie;
    playing_->m_RockonsSmashed[5] = 0;
    playing_->ShowRockSmasherBonus(5, 2, 0, 0);
    EXPECT_EQ(playing_->m_RockonsSmashed[5], 0);
    playing_->playSubstate = Playing::kPlaying;
}

TEST_F(ScrubBonusGameTest, InAKillRockonsGoalLevelEachSmashedRockonStepsTheGoal) {
    playing_->gameType = 3;
    playing_->factorySubType = 1;
    playing_->goalKind = MergeRules::kKillRockons;
    playing_->m_GoalTarget = 4;
    playing_->m_GoalProgress = 0;
    playing_->m_RockonsSmashed[1] = 0;
    playing_->ShowRockSmasherBonus(1, 3, 0, 0);
    EXPECT_EQ(playing_->m_GoalProgress, 3);
    // Progress stands at 3, so three more would make 6; it stops at the target of 4.
    playing_->ShowRockSmasherBonus(1, 3, 0, 0);
    EXPECT_EQ(playing_->m_GoalProgress, 4) << "never above the target";
    playing_->gameType = 0;
    playing_->factorySubType = 0;
}

TEST_F(ScrubBonusGameTest, AShakeMovesBothFloorsForTwentyUpdates) {
    for (CauldraFloor& floor : playing_->m_Floors) EXPECT_FALSE(floor.shaking);
    playing_->ShakeCauldra(2.0f, nullptr);
    for (CauldraFloor& floor : playing_->m_Floors) {
        EXPECT_TRUE(floor.shaking);
        EXPECT_EQ(floor.step, 0);
        EXPECT_FLOAT_EQ(floor.strength, 2.0f);
    }
    // Twenty-five updates leave five to spare, so both floors must be back at exactly their rest
    // position.
    Game().Step(25);
    for (CauldraFloor& floor : playing_->m_Floors) {
        EXPECT_FALSE(floor.shaking) << "a shake lasts 20 displaced updates";
        EXPECT_EQ(floor.GetX(), floor.restX);
    }
}

TEST_F(ScrubBonusGameTest, AHitTargetStepsAHitTargetsGoalShowsThePopupAndEndsTheTargets) {
    playing_->gameType = 3;
    playing_->factorySubType = 1;
    playing_->goalKind = MergeRules::kHitTargets;
    playing_->m_GoalTarget = 5;
    playing_->m_GoalProgress = 0;
    struct Case {
        bool several;
        std::vector<bool> deadAfter;  // targets in columns 1, 4
    };
    // With several targets the one in the hitter's column, 4, ends and the one in column 1 lives
    // on; otherwise both end. Either way the goal steps by one.
    for (const Case& c : {Case{true, {false, true}}, Case{false, {true, true}}}) {
        SCOPED_TRACE(c.several);
        playing_->m_SeveralTargets = c.several;
        std::vector<TargetBonus*> targets;
        for (int column : {1, 4}) {
            auto target = std::make_unique<TargetBonus>();
            target->block.column = column;
            target->block.life = 1000;
            targets.push_back(target.get());
            Pieces::AppendObject(std::move(target));
        }
        const std::size_t popups = Live<PopupImage>(Objects()).size();
        const int progress = playing_->m_GoalProgress;
        Tuzzle hitter(0, 0);
        hitter.column = 4;
        playing_->ShowPopupImage(hitter);
        EXPECT_EQ(playing_->m_GoalProgress, progress + 1);
        const std::vector<PopupImage*> now = Live<PopupImage>(Objects());
        ASSERT_EQ(now.size(), popups + 1);
        EXPECT_EQ(now.back()->block.image, &TheApp().m_Overlays.Target.Popup);
        // The anchor is the middle of column 4, 100 above the board's lower edge: x = 175 + 320 +
        // 40 = 535, y = 58 + 480 - 100 = 438.
        EXPECT_EQ(now.back()->block.anchorX, 175 + 4 * 80 + 40);
        EXPECT_EQ(now.back()->block.anchorY, 58 + 6 * 80 - 100);
        EXPECT_EQ(now.back()->GetLayer(), 5);
        for (std::size_t i = 0; i < targets.size(); ++i) EXPECT_EQ(targets[i]->dead, c.deadAfter[i]) << i;
        // The target that outlived the first case is ended here, so the second case starts with
        // its own two.
        for (TargetBonus* t : targets) t->dead = true;
    }
    playing_->gameType = 0;
    playing_->factorySubType = 0;
    playing_->m_SeveralTargets = false;
}

TEST_F(ScrubBonusGameTest, AStackerOnItsWayHoldsThePlay) {
    EXPECT_FALSE(Stacker::AnyStackerMoving());
    auto stacker = std::make_unique<StackingRockonGrunt>();
    StackingRockonGrunt* s = stacker.get();
    Pieces::AppendObject(std::move(stacker));
    EXPECT_TRUE(Stacker::AnyStackerMoving());
    s->stacked = true;
    EXPECT_FALSE(Stacker::AnyStackerMoving());
    s->stacked = false;
    // The stacker is unstacked again, which alone would count as moving, so the dead flag is what
    // makes the answer false.
    s->dead = true;
    EXPECT_FALSE(Stacker::AnyStackerMoving());
}

}  // namespace
