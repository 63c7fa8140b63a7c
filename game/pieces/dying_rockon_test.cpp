/*
 * Checks the remains of a rockon from fling to disappearance, along with the choice of kind and
 * the saved form. Most expected numbers follow from the start values: speed -7, gravity 0.25 and
 * animation frames of 20 updates. Spin and drift are random, so the tests either gather them over
 * many starts or read them back after Start.
 */
#include "game/pieces/dying_rockon.h"

#include <set>

#include <gtest/gtest.h>

#include "game/pieces/testing/rockon_fixture.h"

namespace pieces_testing {
namespace {

class DyingRockonTest : public RockonTest {};

TEST_F(DyingRockonTest, StartFlingsUpAndSidewaysWithThirtyRockBits) {
    std::set<int> spins, drifts;
    // A fixed seed makes the 60 starts repeatable, so the sets gathered below do not change from
    // run to run.
    platform::SeedRandom(11);
    for (int start = 0; start < 60; ++start) {
        DyingRockonGrunt dying;
        playing.Take();
        sounds.clear();
        dying.Start(300, 200);
        const DyingRockon::Motion& m = dying.State();
        // 300 - 16 = 284 and, for posY, 200 - 12 = 188.
        EXPECT_EQ(m.posX, 284);
        EXPECT_EQ(m.posY, 188);
        EXPECT_EQ(m.fallSpeed, -7.0);
        EXPECT_EQ(m.tick, 0);
        EXPECT_EQ(dying.GetLayer(), 7);
        // The rocks start half a square of 80 further on: 300 + 40 and 200 + 40.
        EXPECT_EQ(playing.Take(), (std::vector<std::string>{"SpawnLilRocks 340 240 30"}));
        EXPECT_EQ(sounds, (std::vector<std::string>{"states/playing/rockon/rockon_smashed_generic.ogg"}));
        EXPECT_TRUE(dying.bodyPlayer.IsPlaying("PopOff"));
        EXPECT_TRUE(dying.flarePlayer.IsPlaying("PopOff"));
        spins.insert(m.spin);
        drifts.insert(m.driftX);
    }
    EXPECT_EQ(spins, (std::set<int>{-2, -1, 1, 2}));
    EXPECT_EQ(drifts, (std::set<int>{-2, 2}));
}

TEST_F(DyingRockonTest, RisesThenFallsGrowsAndFadesAndIsGoneBelowTheScreen) {
    DyingRockonGrunt dying;
    dying.Start(300, 200);
    // Kept because its value is random; the angle after 60 updates is compared with 60 times it.
    const int spin = dying.State().spin;
    dying.Update();
    // The first move uses the full -7, and only then does gravity bring the speed to -6.75.
    EXPECT_EQ(dying.State().posY, 188 - 7);
    EXPECT_EQ(dying.State().fallSpeed, -6.75);
    int highest = dying.State().posY, highestTick = 1;
    for (int tick = 2; tick <= 60; ++tick) {
        dying.Update();
        if (dying.State().posY < highest) {
            highest = dying.State().posY;
            highestTick = tick;
        }
    }
    // The speed is negative for 28 updates, but from -1 on it truncates to 0.
    EXPECT_EQ(highestTick, 25);
    // The first update rises 7, then come four updates each of 6, 5, 4, 3, 2 and 1, which add 4 *
    // 21 = 84. So 188 - 91 = 97, reached after 1 + 24 = 25 updates.
    EXPECT_EQ(highest, 97);
    // At tick 60 the growth factor is exactly 1: 1 + 0.25 for the scale and 45 - 15 for the
    // opacity.
    EXPECT_DOUBLE_EQ(dying.State().scale, 1.25);
    EXPECT_EQ(dying.State().opacity, 30);
    EXPECT_EQ(dying.State().angle, 60 * spin);
    EXPECT_FALSE(dying.dead);
    int ticks = 60;
    // The limit of 1000 ends the loop even if the remains never die; the checks after it would
    // then fail.
    while (!dying.dead && ticks < 1000) {
        dying.Update();
        ++ticks;
    }
    EXPECT_TRUE(dying.dead);
    EXPECT_GT(dying.State().posY, DyingRockon::kOffScreenY);
    EXPECT_LT(ticks, 250);
}

TEST_F(DyingRockonTest, PopOffTurnsIntoIdleAfterEightyUpdatesOrOneHundredTwentyForTheGlutton) {
    struct {
        DyingRockon* dying;
        // Four frames of 20 updates make 80, and the glutton's six make 120.
        int popTicks;
    } kinds[] = {{new DyingRockonGrunt, 80},
                 {new DyingRockonWarrior, 80},
                 {new DyingRockonSpoon, 80},
                 {new DyingRockonGlutton, 120}};
    for (auto& k : kinds) {
        // Takes over the raw pointer from the table, so each object is freed at the end of its
        // round.
        std::unique_ptr<DyingRockon> dying(k.dying);
        dying->Start(300, -400);  // high enough to stay on screen
        // Stops one update short of the pop's length, so the single Update after the check must
        // bring the idle.
        for (int tick = 1; tick < k.popTicks; ++tick) dying->Update();
        EXPECT_TRUE(dying->bodyPlayer.IsPlaying("PopOff")) << dying->SavedClassName();
        dying->Update();
        EXPECT_TRUE(dying->bodyPlayer.IsPlaying("idle")) << dying->SavedClassName();
        EXPECT_TRUE(dying->flarePlayer.IsPlaying("idle"));
        EXPECT_EQ(dying->GetType(), PieceType::DyingRockon);
    }
}

TEST_F(DyingRockonTest, TheKindFollowsTheRockonsType) {
    const struct {
        int type;
        const char* name;
    } cases[] = {{PieceType::RockonGrunt, "DyingRockonGrunt"},
                 {PieceType::RockonWarrior, "DyingRockonWarrior"},
                 {PieceType::RockonSpoon, "DyingRockonSpoon"},
                 {PieceType::RockonGlutton, "DyingRockonGlutton"},
                 {PieceType::Miner, "DyingRockonGrunt"}};
    // Each name is also made through the by-name factory, which ties the two factories to the same
    // SavedClassName. The miner stands for a type without remains of its own.
    for (const auto& c : cases) {
        std::unique_ptr<DyingRockon> dying(MakeDyingRockon(c.type));
        EXPECT_STREQ(dying->SavedClassName(), c.name);
        std::unique_ptr<DyingRockon> byName(MakeDyingRockonByName(c.name));
        ASSERT_NE(byName, nullptr);
        EXPECT_STREQ(byName->SavedClassName(), c.name);
    }
    EXPECT_EQ(MakeDyingRockonByName("DyingMiner"), nullptr);
}

TEST_F(DyingRockonTest, SavedInMidFallItRoundTripsAndGoesOnTheSame) {
    DyingRockonGlutton dying;
    dying.Start(400, 150);
    // 37 updates are inside the glutton's pop of 120, so both players are saved partway through an
    // animation.
    for (int tick = 0; tick < 37; ++tick) dying.Update();
    const std::vector<std::uint8_t> bytes = SaveSprite(dying);
    DyingRockonGlutton copy;
    ASSERT_TRUE(LoadSprite(copy, bytes)) << Pieces::LoadFailure();
    EXPECT_EQ(SaveSprite(copy), bytes);
    // Equal bytes right after loading show that the saved fields came back; 20 more updates on
    // both show that they also go on alike.
    for (int tick = 0; tick < 20; ++tick) {
        dying.Update();
        copy.Update();
    }
    EXPECT_EQ(SaveSprite(copy), SaveSprite(dying));
    CheckDamagedRecords(bytes, [] { return new DyingRockonGlutton; });
}

TEST_F(DyingRockonTest, TheMotionBlockKeepsItsLayout) {
    // gravity and scale keep their defaults of 0.25 and 1.0, which the last checks rely on.
    DyingRockon::Motion m;
    m.tick = 1;
    m.posX = 2;
    m.posY = 3;
    m.spin = -1;
    m.angle = 5;
    m.driftX = 2;
    m.opacity = 45;
    m.fallSpeed = -7.0;
    std::uint8_t b[DyingRockon::kBlockSize];
    m.Write(b);
    // The low byte comes first, so a small positive value shows whole in the first byte of its
    // field.
    EXPECT_EQ(b[0], 1);
    EXPECT_EQ(b[4], 2);
    EXPECT_EQ(b[8], 3);
    // -1 has all its bits set, so its low byte is 0xFF.
    EXPECT_EQ(b[12], 0xFF);
    EXPECT_EQ(b[16], 5);
    EXPECT_EQ(b[20], 2);
    EXPECT_EQ(b[24], 45);
    // 0.25f is 0x3E800000; -7.0 is 0xC01C000000000000; 1.0 is 0x3FF0000000000000.
    EXPECT_EQ(b[31], 0x3E);
    // Bytes 30 and 31 are the top of the float at 28, 38 and 39 the top of the double at 32, and
    // 46 and 47 the top of the one at 40.
    EXPECT_EQ(b[30], 0x80);
    EXPECT_EQ(b[39], 0xC0);
    EXPECT_EQ(b[38], 0x1C);
    EXPECT_EQ(b[47], 0x3F);
    EXPECT_EQ(b[46], 0xF0);
}

}  // namespace
}  // namespace pieces_testing
