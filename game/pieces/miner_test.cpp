/*
 * Places miners in a test grid and drives them by direct calls and counted updates, reading the
 * results from what the fixture records: sounds, speech, thrown bits, appended objects and calls
 * on the playing state. Update counts come from the animation tables, tiles times ticks per tile,
 * so a changed table shows up here as a wrong count. Chance is handled by reseeding the generator
 * and predicting the draw.
 */
#include "game/pieces/miner.h"

#include <gtest/gtest.h>

#include "game/pieces/stacker.h"
#include "game/pieces/testing/specials_fixture.h"
#include "foundation/math/kr_math.h"
#include "platform/random.h"

namespace {

using pieces_testing::SpecialsTest;

class MinerTest : public SpecialsTest {};

TEST_F(MinerTest, ARockonBelowIsSmashedOnTick48AndTheMinerTakesItsCell) {
    Miner& miner = Place<Miner>(1, 4);
    TestItem& rockon = Put(1, 5, PieceType::RockonGrunt);
    EXPECT_TRUE(miner.WantsToAct());
    miner.Act();
    EXPECT_TRUE(miner.body.IsPlaying("SMASH"));
    EXPECT_TRUE(miner.blast.IsPlaying("SMASH_BLAST"));
    EXPECT_TRUE(miner.IsBusy());
    // Take empties the record, so the later comparison sees only what the smash itself causes.
    playing.Take();
    // This runs 47 updates, one short of the hit, to show that nothing happens early.
    for (int i = 1; i < Miner::kSmashHitTick; ++i) miner.Update();
    EXPECT_FALSE(rockon.dead);
    EXPECT_EQ(miner.row, 4);
    miner.Update();
    EXPECT_TRUE(rockon.dead);
    EXPECT_EQ(miner.row, 5);
    EXPECT_EQ(Grid().GetCell(1, 5), &miner);
    // The rocks start from the centre of cell (1, 5): the grid's corner at (217, 68), plus one
    // column of 80 and five rows of 80, plus half a cell of 40.
    EXPECT_EQ(playing.Take(), std::vector<std::string>{"SpawnLilRocks " + std::to_string(217 + 80 + 40) + " " +
                                                       std::to_string(68 + 400 + 40) + " 30"});
    EXPECT_EQ(sounds, std::vector<std::string>{Miner::kSmashedSound});
}

TEST_F(MinerTest, OnlyARockonBelowAndOnlyAboveTheBottomRowStartsASmash) {
    struct Case {
        int row;
        int below;  // type of the item below, 0 none
        bool smashes;
    };
    // The last case stands in row 5, where there is no cell below to look at.
    for (const Case c : {Case{4, PieceType::RockonWarrior, true}, Case{4, PieceType::Tuzzle, false},
                         Case{3, 0, false}, Case{5, 0, false}}) {
        Miner& miner = Place<Miner>(2, c.row);
        if (c.below != 0) Put(2, c.row + 1, c.below);
        miner.Act();
        EXPECT_EQ(miner.body.IsPlaying("SMASH"), c.smashes) << c.row << " " << c.below;
        // The next case uses the same column, so the grid has to be emptied.
        Grid().Clear();
    }
}

TEST_F(MinerTest, ItGreetsAtMostOnceByChanceAndNeverOnLandingInRowZero) {
    int greetings = 0;
    for (unsigned i = 1; i <= 40; ++i) {
        const unsigned seed = i * 104729u + 7u;
        Miner& miner = Place<Miner>(0, 0);
        platform::SeedRandom(seed);
        // The first landing, in row 0, must neither greet nor use up the chance.
        miner.Landed();
        EXPECT_FALSE(miner.greeted);
        EXPECT_TRUE(miner.body.IsPlaying("FALLING_STOP"));
        ASSERT_TRUE(Grid().MoveItem(miner, std::nullopt, 0, 3));
        platform::SeedRandom(seed);
        // Predicts the outcome by making the same draw from the same seed, then seeds again for
        // the real call. This holds only while the greeting is the first random draw that Landed
        // makes.
        const bool chance = RandomInt(3, 0) == 0;
        platform::SeedRandom(seed);
        said.clear();
        miner.Landed();
        EXPECT_TRUE(miner.greeted);
        EXPECT_EQ(said.size(), chance ? 1u : 0u) << seed;
        if (chance) {
            EXPECT_EQ(said.front(), "MINER_HELLO 40 0");
        }
        greetings += chance;
        said.clear();
        // By now he counts as having greeted, even where chance kept him silent, so another
        // landing says nothing.
        miner.Landed();
        EXPECT_TRUE(said.empty());
        Grid().Clear();
        ClearObjects();
    }
    // One in four of 40 seeds would be about 10; the wide limits catch a chance that is always or
    // hardly ever taken.
    EXPECT_GT(greetings, 3);
    EXPECT_LT(greetings, 25);
}

// Miners against rockons, the counts run 1:1 refused, 1:2 allowed, 2:2 refused, 2:3 allowed, then
// 2:2 refused again once a rockon is marked dead. The factory goal level allows him to leave with
// that same 2:2.
TEST_F(MinerTest, AMinerMayLeaveTheBottomOnlyWhileMoreRockonsThanMinersAreStacking) {
    Miner& miner = Place<Miner>(0, 5);
    objects.push_back(new StackingMiner);
    objects.push_back(new StackingRockonGrunt);
    EXPECT_FALSE(miner.CanLeaveBottom());
    objects.push_back(new StackingRockonGlutton);
    EXPECT_TRUE(miner.CanLeaveBottom());
    // Leaving pieces of the grid count too.
    Miner& other = Place<Miner>(1, 5);
    other.LeaveGrid(Grid());
    EXPECT_FALSE(miner.CanLeaveBottom());
    TestItem& rockon = Put(2, 5, PieceType::RockonGrunt);
    rockon.LeaveGrid(Grid());
    EXPECT_TRUE(miner.CanLeaveBottom());
    objects.back()->dead = true;
    EXPECT_FALSE(miner.CanLeaveBottom());
    playing.gameType = 3;
    playing.factorySubType = 1;
    EXPECT_TRUE(miner.CanLeaveBottom());
}

TEST_F(MinerTest, AtTheFloorALeavingMinerBecomesAStackingMinerOrDiesInAFactoryGoalLevel) {
    Miner& miner = Place<Miner>(4, 5);
    miner.LeaveGrid(Grid());
    // At 560 the floor test holds for any hop height from 0 up, since 560 - 8 is already above
    // 547.
    miner.SetPos(miner.GetX(), 560);
    miner.Update();
    EXPECT_TRUE(miner.dead);
    const auto stackers = ObjectsOf<StackingMiner>();
    ASSERT_EQ(stackers.size(), 1u);
    EXPECT_EQ(stackers[0]->posX, miner.GetX());
    EXPECT_EQ(stackers[0]->GetLayer(), 7);

    playing.gameType = 3;
    playing.factorySubType = 1;
    Miner& goal = Place<Miner>(3, 5);
    goal.LeaveGrid(Grid());
    goal.SetPos(goal.GetX(), 560);
    playing.Take();
    goal.Update();
    EXPECT_TRUE(goal.killed);
    EXPECT_TRUE(goal.dead);
    EXPECT_EQ(playing.Take(), std::vector<std::string>{"ShakeCauldra 0.5 silent"});
    EXPECT_EQ(ObjectsOf<DyingMiner>().size(), 1u);
    // Still the one stacker from the first half: the goal miner died at the floor instead of
    // joining the stack.
    EXPECT_EQ(ObjectsOf<StackingMiner>().size(), 1u);
}

TEST_F(MinerTest, AFallAnimatesDownAndLandsInIdle) {
    Miner& miner = Place<Miner>(2, 2);
    miner.StartFalling();
    EXPECT_TRUE(miner.falling);
    EXPECT_TRUE(miner.body.IsPlaying("FALLING_START"));
    const int y = miner.GetY();
    // FALLING_START has 4 tiles of 6 ticks, so it ends on update 24, and that same update makes
    // the 43-pixel move.
    for (int i = 0; i < 24; ++i) miner.Update();
    EXPECT_EQ(miner.GetY(), y + 43);
    miner.Landed();
    // FALLING_STOP has 18 tiles of 6 ticks; the two extra updates leave room for the change to
    // IDLE.
    for (int i = 0; i < 18 * 6 + 2; ++i) miner.Update();
    EXPECT_TRUE(miner.body.IsPlaying("IDLE"));
    miner.Poke();
    EXPECT_TRUE(miner.body.IsPlaying("POKED"));
}

TEST_F(MinerTest, KillingItLeavesADyingMinerThatSpinsEvenlyAndThrowsHelmetAndPickaxe) {
    Miner& miner = Place<Miner>(2, 2);
    EXPECT_TRUE(miner.Kill(2));
    EXPECT_TRUE(miner.dead);
    EXPECT_EQ(sounds, std::vector<std::string>{Miner::kDiesSound});
    const auto dying = ObjectsOf<DyingMiner>();
    ASSERT_EQ(dying.size(), 1u);
    DyingMiner& d = *dying[0];
    EXPECT_EQ(d.x, miner.GetX());
    EXPECT_EQ(d.GetLayer(), 7);
    EXPECT_TRUE(d.spin >= -3 && d.spin <= 3);
    EXPECT_TRUE(d.vx == 2 || d.vx == -2);
    int angle = d.angle;
    for (int i = 1; i <= 12; ++i) {
        d.Update();
        // The spin is added unchanged on each update, including the twelfth, where the animation
        // changes.
        EXPECT_EQ(d.angle - angle, d.spin);
        angle = d.angle;
        // PopOff lasts 3 tiles of 4 ticks, so both bits fly on update 12 and none before.
        EXPECT_EQ(bits.size(), i >= 12 ? 2u : 0u) << i;
    }
    EXPECT_EQ(bits[0].strip, "sprites/miner/miner_hat.png");
    EXPECT_TRUE(d.player.IsPlaying("Flailing"));
    // The limit of 200 keeps the test from hanging if he never leaves the screen.
    for (int i = 0; i < 200 && !d.dead; ++i) d.Update();
    EXPECT_TRUE(d.dead);
    EXPECT_GT(d.y, 600);
}

}  // namespace

namespace {

TEST_F(MinerTest, AGreetingSurvivesAPatternChange) {
    Miner& miner = Place<Miner>(1, 1);
    miner.greeted = true;
    PieceStateBuffer buffer;
    miner.SaveState(buffer);
    EXPECT_EQ(buffer.Position(), 1u);
    Miner fresh;
    // Reading has to start from the front again, since saving left the position after the byte.
    buffer.Rewind();
    fresh.RestoreState(buffer);
    EXPECT_TRUE(fresh.greeted);
    // A buffer with nothing left to read leaves the flag alone.
    PieceStateBuffer full;
    // Filling the buffer to its full size leaves the position at the end, so the read in
    // RestoreState fails.
    std::uint8_t filler[PieceStateBuffer::kSize] = {};
    ASSERT_TRUE(full.Put(filler, sizeof filler));
    fresh.RestoreState(full);
    EXPECT_TRUE(fresh.greeted);
}

}  // namespace
