// A scrub's glorp arriving (the level's colour counters, the chamber, the
// excess of a full switch chamber and its glorp balls) and the target
// bonuses of Speedy games and HIT_TARGETS levels.

#include "game/playing/scrub_results.h"

#include <gtest/gtest.h>

#include <set>

#include "game/pieces/physical_object.h"
#include "game/pieces/pieces_context.h"
#include "game/pieces/testing/saved_sprite.h"
#include "game/playing/playing.h"
#include "game/screen/bonus_popups.h"
#include "game/testing/game_harness.h"
#include "platform/random.h"

namespace {

using ScrubResults::ExcessBall;

// The first tests check the release rule and the ball plan on their own; the others run a real
// game, call or step the in-game screen, and read its counters and the sprites in the app's object
// list. Random parts are pinned by seeding the generator or checked by ranges. In the arrival
// tests Scrub fills a slot before SpawnExcessGlorpBall takes it, and in the target tests the
// countdown is set by hand so that a target comes due within two updates.
template <typename T>
std::vector<T*> ObjectsOf(const std::vector<GameSprite*>& list) {
    std::vector<T*> found;
    for (GameSprite* s : list)
        if (auto* t = dynamic_cast<T*>(s); t != nullptr && !s->dead) found.push_back(t);
    return found;
}

// Negative counts are left out, not summed: -50 and 30 give 30, and 100 x 30 = 3000 is above 20 x
// 100 = 2000, while a plain sum of -20 would not be due. The last row holds two counts whose sum
// does not fit in 32 bits.
TEST(ScrubResultsTest, TheExcessIsReleasedOnceItPassesAFifthOfTheQuota) {
    struct Case {
        std::array<std::int32_t, 8> excess;
        std::int32_t quota;
        bool due;
    };
    const Case cases[] = {
        {{20, 0, 0, 0, 0, 0, 0, 0}, 100, false},  // exactly a fifth is not more
        {{20, 1, 0, 0, 0, 0, 0, 0}, 100, true},
        {{0, 0, 0, 0, 0, 0, 0, 0}, 0, false},
        {{1, 0, 0, 0, 0, 0, 0, 0}, 0, true},
        {{-50, 30, 0, 0, 0, 0, 0, 0}, 100, true},  // a damaged negative count counts as none
        {{0x7FFFFFFF, 0x7FFFFFFF, 0, 0, 0, 0, 0, 0}, 0x7FFFFFFF, true},
    };
    for (const Case& c : cases) EXPECT_EQ(ScrubResults::ExcessReleaseDue(c.excess, c.quota), c.due) << c.quota;
}

TEST(ScrubResultsTest, ABallForAboutOneUnitInFourWithDelaysGrowingAlongTheUnits) {
    const KrRect board{175, 58, 655, 538};
    const std::array<std::int32_t, 8> excess{30, 0, 50, 0, 0, 0, 0, 40};
    std::size_t total = 0;
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        platform::SeedRandom(seed);
        const std::vector<ExcessBall> balls = ScrubResults::PlanExcessBalls(excess, board, 80);
        total += balls.size();
        int lastUnit = -1;
        for (const ExcessBall& b : balls) {
            // Units must strictly rise, so no unit gives two balls.
            EXPECT_GT(b.unit, lastUnit);
            lastUnit = b.unit;
            // Units 0..29 are red, 30..79 blue, 80..119 rainbow.
            EXPECT_EQ(b.colour, b.unit < 30 ? 0 : b.unit < 80 ? 2 : 7);
            EXPECT_GE(b.factor, 62);
            EXPECT_LE(b.factor, 125);
            EXPECT_EQ(b.delay, b.factor * b.unit / 6);
            // The bounce tells which wall was drawn: 1.0 is the random one between x = 415, the
            // board's middle, and its right edge; 0.7 is the right edge itself.
            if (b.wallBounce == 1.0) {
                EXPECT_GE(b.wallX, board.left + 240);
                EXPECT_LE(b.wallX, board.right);
            } else {
                EXPECT_EQ(b.wallBounce, 0.7);
                EXPECT_EQ(b.wallX, board.right);
            }
        }
        EXPECT_LT(lastUnit, 120);
        // The same seed plans the same balls.
        platform::SeedRandom(seed);
        EXPECT_EQ(ScrubResults::PlanExcessBalls(excess, board, 80).size(), balls.size());
    }
    // 20 x 120 units, a quarter of them balls.
    EXPECT_GT(total, 20u * 120u / 4u - 120u);
    // 2400 units at one in four give about 600 balls; the two bounds accept 481 to 719, which
    // leaves room for chance.
    EXPECT_LT(total, 20u * 120u / 4u + 120u);
}

class ScrubArrivalTest : public game_testing::GameTest {
protected:
    void TearDown() override {
        if (Game().State() == kPlayingState) App().SwitchToState(kIntroState);
    }
    // A scrub slot taken with the glorp of its colours.
    static int Scrub(Playing& p, int slot, std::array<std::int32_t, 8> glorp) {
        // The slot is listed as taken because the call under test frees it at the end; returning
        // it lets the helper stand inside that call.
        p.scrubSlots.push_back(slot);
        p.m_ScrubCounters[static_cast<std::size_t>(slot)] = glorp;
        return slot;
    }
};

TEST_F(ScrubArrivalTest, GlorpCountsForTheLevelAndFillsTheChamberUntilItIsFull) {
    Playing& p = Game().StartMode(kArcadeGame, 1);
    ASSERT_NE(p.m_TuzzleChamber, nullptr);
    p.m_DropCounters.fill(0);
    p.SpawnExcessGlorpBall(Scrub(p, 3, {2, 0, 5, 0, 0, 0, 0, 1}));
    EXPECT_EQ(p.m_DropCounters, (std::array<std::int32_t, 8>{2, 0, 5, 0, 0, 0, 0, 1}));
    // Arcade is not a switch level, so nothing goes to the excess, whatever the state of the
    // chamber.
    EXPECT_EQ(p.m_ExcessGlorp, (std::array<std::int32_t, 8>{}));
    EXPECT_TRUE(p.scrubSlots.empty());
    EXPECT_TRUE(ObjectsOf<ExcessGlorpBall>(App().m_ObjectList).empty());
    // A slot the screen never hands out changes nothing.
    p.SpawnExcessGlorpBall(10);
    p.SpawnExcessGlorpBall(-1);
    EXPECT_EQ(p.m_DropCounters, (std::array<std::int32_t, 8>{2, 0, 5, 0, 0, 0, 0, 1}));
}

TEST_F(ScrubArrivalTest, OnAFullSwitchChamberTheGlorpIsExcessAndPastAFifthOfTheQuotaFliesOutAsBalls) {
    // Factory level 8, the power window's switch level, started as the
    // factory map starts it: the level's kind told first.
    Playing& p = Game().InGame();
    App().ResetGameSession(kFactoryGame, false);
    App().m_Game.pick = 72;
    App().m_Game.level = 8;
    p.gameType = kFactoryGame;
    p.factorySubType = 2;
    App().SwitchToState(kPlayingState);
    ASSERT_TRUE(Game().StepUntil([&] { return p.playSubstate == Playing::kPlaying; }, 3000));
    ASSERT_EQ(p.factorySubType, 2);
    ASSERT_NE(p.m_TuzzleChamber, nullptr);
    p.m_TuzzleChamber->ForceFull();
    ASSERT_FALSE(p.m_TuzzleChamber->IsDraining());
    // With a quota of 100 the excess is let out above 20: the first scrub's 10 stays, the second
    // brings it to 41 and releases it.
    p.m_GlorpQuota = 100;
    p.m_DropCounters.fill(0);

    p.SpawnExcessGlorpBall(Scrub(p, 0, {10, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(p.m_DropCounters[0], 10);
    EXPECT_EQ(p.m_ExcessGlorp[0], 10);
    EXPECT_TRUE(ObjectsOf<ExcessGlorpBall>(App().m_ObjectList).empty());

    platform::SeedRandom(3);
    // This is the excess as it will stand at the release: 10 held from the first scrub plus 31 of
    // colour 4.
    const std::array<std::int32_t, 8> after{10, 0, 0, 0, 31, 0, 0, 0};
    const std::vector<ExcessBall> plan = ScrubResults::PlanExcessBalls(after, p.grid.board, p.grid.square_size);
    ASSERT_FALSE(plan.empty());
    // Reseeding makes the call below draw the same numbers as the plan just made. This holds only
    // while nothing in that call draws a random number before planning.
    platform::SeedRandom(3);
    p.SpawnExcessGlorpBall(Scrub(p, 1, {0, 0, 0, 0, 31, 0, 0, 0}));
    EXPECT_EQ(p.m_DropCounters[4], 31);
    EXPECT_EQ(p.m_ExcessGlorp, (std::array<std::int32_t, 8>{}));
    const std::vector<ExcessGlorpBall*> balls = ObjectsOf<ExcessGlorpBall>(App().m_ObjectList);
    ASSERT_EQ(balls.size(), plan.size());
    // Balls are appended in plan order, so index i means the same ball in both lists.
    for (std::size_t i = 0; i < balls.size(); ++i) {
        EXPECT_EQ(balls[i]->Colour(), plan[i].colour);
        EXPECT_EQ(balls[i]->Physics().startDelay, static_cast<std::uint32_t>(plan[i].delay));
        ASSERT_EQ(balls[i]->Obstacles().size(), 4u);
        const auto* first = dynamic_cast<const Physical::Wall*>(balls[i]->Obstacles()[0].obstacle.get());
        const auto* second = dynamic_cast<const Physical::Wall*>(balls[i]->Obstacles()[1].obstacle.get());
        const auto* stair = dynamic_cast<const Physical::Stair*>(balls[i]->Obstacles()[3].obstacle.get());
        ASSERT_TRUE(first != nullptr && second != nullptr && stair != nullptr);
        EXPECT_EQ(first->x, plan[i].wallX);
        EXPECT_EQ(first->side, 0);
        EXPECT_EQ(second->x, p.grid.board.left);
        EXPECT_EQ(second->side, 4);
        EXPECT_EQ(stair->y, 138 + 3 * p.grid.square_size);
    }
    // A thrown ball, with its walls and stairs, saves and loads byte for byte; a cut record fails.
    const std::vector<std::uint8_t> bytes = pieces_testing::SaveSpriteBytes(*balls[0]);
    ExcessGlorpBall copy;
    ASSERT_TRUE(pieces_testing::LoadSpriteBytes(copy, bytes)) << Pieces::LoadFailure();
    EXPECT_EQ(pieces_testing::SaveSpriteBytes(copy), bytes);
    // The cuts keep 2 bytes, half the record, and all but the last byte; each must make the load
    // fail.
    for (const std::size_t cut : {std::size_t{2}, bytes.size() / 2, bytes.size() - 1}) {
        ExcessGlorpBall cutCopy;
        EXPECT_FALSE(pieces_testing::LoadSpriteBytes(
            cutCopy, std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut))))
            << cut;
    }
}

class TargetBonusTest : public game_testing::GameTest {
protected:
    void TearDown() override {
        if (Game().State() == kPlayingState) App().SwitchToState(kIntroState);
    }
    std::vector<TargetBonus*> Targets() { return ObjectsOf<TargetBonus>(App().m_ObjectList); }
};

TEST_F(TargetBonusTest, OneTargetAtATimeEveryFifteenToFortyFiveSecondsLivingFifteen) {
    Playing& p = Game().StartMode(kArcadeGame, 1);
    ASSERT_TRUE(Game().StepUntil([&] { return p.playSubstate == Playing::kPlaying; }));
    p.m_TargetsOn = true;
    p.m_SeveralTargets = false;
    // Delays of 0 are replaced on the first update by 1875 and 5625 updates, which are the 15 and
    // 45 seconds of the test's name at 125 updates a second.
    p.m_TargetDelays = {0, 0};
    PlayingBase::Countdown& wait = p.countdowns[Playing::kTargetBonusWait];
    wait = {};
    Game().Step(1);
    // The Speedy delays, and the countdown restarted between them.
    EXPECT_EQ(p.m_TargetDelays, (std::array<std::int32_t, 2>{1875, 5625}));
    EXPECT_GE(wait.value, 1875);
    EXPECT_LE(wait.value, 5625);
    EXPECT_TRUE(Targets().empty());

    std::set<int> columns;
    for (int round = 0; round < 12; ++round) {
        // At 2 the countdown lets one update pass and shows the new target on the second. Round 0
        // has no older target, hence none after the first update there and one in later rounds.
        wait.value = 2;
        Game().Step(1);
        EXPECT_EQ(Targets().size(), round == 0 ? 0u : 1u);
        Game().Step(1);
        const std::vector<TargetBonus*> shown = Targets();
        ASSERT_EQ(shown.size(), 1u) << "a new target takes the old one's place";
        EXPECT_EQ(shown[0]->block.life, 1875);
        EXPECT_EQ(shown[0]->GetLayer(), 7);
        columns.insert(shown[0]->block.column);
        Game().Step(1);
        EXPECT_GE(wait.value, 1875 - 1);
    }
    EXPECT_GE(columns.size(), 3u);
    // Without the targets flag nothing more is shown.
    p.m_TargetsOn = false;
    wait.value = 1;
    Game().Step(3);
    // With the flag off the countdown stands still at 1, and the target already shown stays.
    EXPECT_EQ(wait.value, 1);
    EXPECT_EQ(Targets().size(), 1u);
}

TEST_F(TargetBonusTest, WithSeveralTargetsEachTakesAFreeColumnAndSixFullColumnsAddNone) {
    Playing& p = Game().StartMode(kArcadeGame, 1);
    ASSERT_TRUE(Game().StepUntil([&] { return p.playSubstate == Playing::kPlaying; }));
    p.m_TargetsOn = true;
    p.m_SeveralTargets = true;
    // Delays that are not 0 are kept, and here they also bound how long a target lives.
    p.m_TargetDelays = {1250, 1875};
    PlayingBase::Countdown& wait = p.countdowns[Playing::kTargetBonusWait];
    for (int n = 1; n <= 6; ++n) {
        wait = {2, false};
        Game().Step(2);
        const std::vector<TargetBonus*> shown = Targets();
        // Older targets stay when a new one comes, so round n shows n of them.
        ASSERT_EQ(shown.size(), static_cast<std::size_t>(n));
        std::set<int> columns;
        for (TargetBonus* t : shown) columns.insert(t->block.column);
        EXPECT_EQ(columns.size(), shown.size()) << "every target has a column of its own";
        EXPECT_GE(shown.back()->block.life, 1250);
        EXPECT_LE(shown.back()->block.life, 1875);
    }
    // A seventh target finds all six columns taken: none is added, but the countdown still
    // restarts.
    wait = {2, false};
    Game().Step(2);
    EXPECT_EQ(Targets().size(), 6u);
    EXPECT_EQ(wait.value, 1875) << "the countdown restarts with the second delay";
}

}  // namespace
