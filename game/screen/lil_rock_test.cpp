/*
 * Checks a debris bit from launch to death and its saved form. Launch values are random, so the
 * tests check ranges over many launches, use factor 0 for a start from rest, or fix the seed. The
 * save tests load a record into a new bit and compare bytes or looks, then alter single fields and
 * expect a refusal with a message.
 */
#include "game/screen/lil_rock.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/screen/testing/screen_fixture.h"
#include "platform/random.h"

namespace {

class LilRockTest : public screen_testing::ScreenTest {
protected:
    LilRockTest() { Tiles(bank->RockBit, 200, 10, 1, 20); }
};

TEST_F(LilRockTest, LaunchSpeedsSpinAndTiles) {
    // Repeated because one launch shows only one draw from the random ranges.
    for (int n = 0; n < 50; ++n) {
        LILROCK bit;
        EXPECT_EQ(bit.GetLayer(), 7);
        bit.Launch(&bank->RockBit, 1.0, 300, 200);
        EXPECT_EQ(bit.GetTileCount(), 20);
        EXPECT_EQ(bit.GetFrameDelay(), 3u);
        EXPECT_TRUE(bit.IsAnimating());
        EXPECT_TRUE(bit.IsPlayOnce()) << "without the loop flag the tiles play once";
        EXPECT_GE(bit.block.speedY, -400.0 / 125);
        EXPECT_LE(bit.block.speedY, -300.0 / 125);
        EXPECT_GE(bit.block.speedX, -100.0 / 125);
        EXPECT_LE(bit.block.speedX, 100.0 / 125);
        EXPECT_GE(bit.block.spin, -5000);
        EXPECT_LE(bit.block.spin, 5000);
        EXPECT_EQ(bit.block.spin % 1000, 0);
    }
    LILROCK fast;
    fast.Launch(&bank->RockBit, 2.0, 0, 0);
    // Even the weakest draw, -300, gives -600 / 125 = -4.8 at factor 2.
    EXPECT_LE(fast.block.speedY, -600.0 / 125);
}

TEST_F(LilRockTest, FallsUnderGravityAndEndsBelowTheScreen) {
    LILROCK bit;
    bit.Launch(&bank->RockBit, 1.0, 300, 500);
    const double vy = bit.block.speedY;
    bit.Update();
    // The first move uses the launch speed unchanged; gravity counts from the second update.
    EXPECT_NEAR(bit.block.y, 500 + vy, 1e-9);
    EXPECT_NEAR(bit.block.speedY, vy + 0.096, 1e-9);
    int n = 1;
    // The limit of 2000 only keeps a bit that does not die from hanging the test.
    while (!bit.dead && n < 2000) {
        bit.Update();
        ++n;
    }
    EXPECT_TRUE(bit.dead);
    EXPECT_GT(bit.GetY(), 600);
    // The strongest upward launch, -3.2, passes 600 after about 90 updates, so 200 leaves ample
    // room.
    EXPECT_LT(n, 200);
}

TEST_F(LilRockTest, LifeFadeAndBounce) {
    LILROCK bit;
    bit.block.life = 40;
    bit.block.fade = true;
    // Factor 0 makes both speeds zero. In 40 updates from rest the bit falls about 75 pixels, so
    // its life ends it and not the screen's edge.
    bit.Launch(&bank->RockBit, 0.0, 300, 100);
    for (int i = 0; i < 20; ++i) bit.Update();
    // At age 20 of 40 the transparency is 50, and in whole numbers the alpha is 255 - 127 = 128.
    EXPECT_EQ(bit.GetTint() >> 24, 255u - 50u * 255u / 100u) << "half faded at half its life";
    // Nineteen more updates bring the age to 39, the last one alive.
    for (int i = 20; i < 39; ++i) bit.Update();
    EXPECT_FALSE(bit.dead);
    bit.Update();
    EXPECT_TRUE(bit.dead);

    LILROCK bouncer;
    bouncer.block.bounce = true;
    bouncer.block.bounceLine = 150;
    bouncer.Launch(&bank->RockBit, 0.0, 300, 140);
    int n = 0;
    // Falling from 140 at rest, the bit passes 150 in the 15th update. The loop stops there, so
    // speedY is still the value drawn by the bounce.
    while (bouncer.block.bounceLine == 150 && n < 500) {
        bouncer.Update();
        ++n;
    }
    EXPECT_EQ(bouncer.block.bounceLine, 230) << "each bounce moves the line 80 pixels lower";
    EXPECT_LE(bouncer.block.speedY, -30.0 / 125);
    EXPECT_GE(bouncer.block.speedY, -400.0 / 125);
}

TEST_F(LilRockTest, SavedBlockRoundTripsAndFailsCleanly) {
    Tiles(bank->Mystery.Eggbits, 80, 10, 1, 8);
    LILROCK bit;
    bit.block.life = 300;
    bit.block.loop = true;
    bit.block.bounce = true;
    bit.block.bounceLine = 400;
    bit.Launch(&bank->Mystery.Eggbits, 1.0, 320, 240);
    for (int i = 0; i < 7; ++i) bit.Update();
    const std::vector<std::uint8_t> saved = Save(bit);
    ASSERT_GT(saved.size(), 60u);
    // The offsets are those of the saved block: age after seven updates, life, bounce line, then
    // the fade, loop and bounce flags.
    EXPECT_EQ(At(saved, 0), 7);
    EXPECT_EQ(At(saved, 8), 300);
    EXPECT_EQ(At(saved, 12), 400);
    EXPECT_EQ(saved[16], 0);
    EXPECT_EQ(saved[17], 1);
    EXPECT_EQ(saved[18], 1);
    EXPECT_EQ(At(saved, 56), 40) << "the strip by its number in the saved-pointer table";
    LILROCK copy;
    ASSERT_TRUE(Load(copy, saved)) << Pieces::LoadFailure();
    EXPECT_EQ(copy.strip, &bank->Mystery.Eggbits);
    EXPECT_EQ(copy.GetTileCount(), 8);
    EXPECT_EQ(Save(copy), saved);

    // In turn: a negative age, a life below -1, an age above the life of 300, a spin beyond 5000,
    // and two strip numbers that must be refused.
    const std::pair<std::size_t, std::int32_t> bad[] = {{0, -1}, {8, -2}, {0, 301}, {4, 6000}, {56, 41}, {56, 35}};
    for (const auto& [offset, value] : bad) {
        std::vector<std::uint8_t> damaged = saved;
        Put(damaged, offset, value);
        LILROCK c;
        Pieces::ClearLoadFailure();
        EXPECT_FALSE(Load(c, damaged)) << offset;
        EXPECT_FALSE(Pieces::LoadFailure().empty()) << offset;
    }
    std::vector<std::uint8_t> nan = saved;
    // Eight bytes of 0xFF at the offset of x read as a NaN.
    for (std::size_t i = 24; i < 32; ++i) nan[i] = 0xFF;
    LILROCK c;
    EXPECT_FALSE(Load(c, nan)) << "a position that is no number";
    ExpectDamageHandled<LILROCK>(saved);
}

// The turn and the fade are not saved; a bit read back looks as it did.
TEST_F(LilRockTest, ABitReadBackHasItsTurnAndFade) {
    struct Case {
        int updates;
        bool fade;
    };
    // Update 119 is the last before the life of 120 ends. At 90 and 119 a spin of 5000 has gone
    // past a full turn, which tests the wrap at 360000.
    for (const Case c : {Case{0, false}, Case{1, true}, Case{37, true}, Case{90, false}, Case{119, true}}) {
        for (const int seed : {3, 8}) {
            platform::SeedRandom(seed);  // a spin to the left and one to the right
            LILROCK bit;
            bit.block.life = 120;
            bit.block.fade = c.fade;
            bit.Launch(&bank->RockBit, 1.0, 300, 100);
            for (int i = 0; i < c.updates; ++i) bit.Update();
            LILROCK copy;
            ASSERT_TRUE(Load(copy, Save(bit))) << Pieces::LoadFailure();
            EXPECT_EQ(copy.GetAngle(), bit.GetAngle()) << c.updates << " spin " << bit.block.spin;
            EXPECT_EQ(copy.GetTint(), bit.GetTint()) << c.updates;
        }
    }
}

}  // namespace
