/*
 * Tests the falling drip and the rising bubble without a running game: the fixture builds a small
 * bank of blank pictures and hands it to Pieces. The motion tests step a sprite by Update until it
 * ends, with a limit of 1000 updates so that a sprite that does not end fails the test instead of
 * hanging it. The saving tests check single bytes of the block, a round trip, and then records cut
 * short or changed by CheckDamage.
 */
#include "game/screen/progress_drops.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/sprites/serial_sprite.h"
#include "foundation/files/memory_file.h"
#include "game/app/overlays.h"
#include "game/pieces/pieces_context.h"
#include "game/pieces/testing/saved_sprite.h"
#include "game/testing/game_harness.h"
#include "platform/random.h"

namespace {

// The shared application goes first: the fixture turns the sprite manager
// on and sets its own bank.
class ProgressDropsTest : private game_testing::WithoutSharedGame, public ::testing::Test {
protected:
    void SetUp() override {
        // A fixed seed makes the random start, delay and speed of a drip the same on each run.
        platform::SeedRandom(3);
        KrSprite::ResetManager();
        KrSerialSprite::ClearLoadedSprites();
        Pieces::ClearLoadFailure();
        bank = std::make_unique<Overlays>();
        // 128 by 16 pixels in eight columns makes tiles of 16 by 16; the bubbles' 300 by 40 in
        // five makes tiles of 60 by 40.
        bank->Droplet.CreateImage(128, 16);
        bank->Droplet.SetTiles(8, 1, 8);
        bank->Cauldra.Normal.Progress.Bubbles.CreateImage(300, 40);
        bank->Cauldra.Normal.Progress.Bubbles.SetTiles(5, 1, 5);
        Pieces::SetBank(bank.get());
    }
    void TearDown() override {
        // Pieces holds a bare pointer to the bank, so it is cleared before the fixture frees the
        // bank.
        Pieces::SetBank(nullptr);
        KrSerialSprite::ClearLoadedSprites();
        KrSprite::ResetManager();
    }
    static std::vector<std::uint8_t> Save(GameSprite& sprite) { return pieces_testing::SaveSpriteBytes(sprite); }
    static bool Load(GameSprite& sprite, const std::vector<std::uint8_t>& bytes) {
        return pieces_testing::LoadSpriteBytes(sprite, bytes);
    }
    // Every cut fails; a load that passes a changed byte saves a form that
    // loads back to itself.
    template <class Sprite>
    static void CheckDamage(const std::vector<std::uint8_t>& saved) {
        for (std::size_t n = 0; n < saved.size(); ++n) {
            Sprite cut;
            EXPECT_FALSE(Load(cut, std::vector<std::uint8_t>(saved.begin(), saved.begin() + static_cast<long>(n))))
                << n;
        }
        for (std::size_t i = 0; i < saved.size(); ++i) {
            std::vector<std::uint8_t> damaged = saved;
            // XOR with a value other than 0 changes the byte whatever it held.
            damaged[i] ^= 0x5A;
            Sprite copy;
            // Refusing the changed byte is a good result as well, and then there is nothing more
            // to compare.
            if (!Load(copy, damaged)) continue;
            const std::vector<std::uint8_t> again = Save(copy);
            Sprite second;
            ASSERT_TRUE(Load(second, again)) << i;
            EXPECT_EQ(Save(second), again) << i;
        }
    }
    std::unique_ptr<Overlays> bank;
};

TEST_F(ProgressDropsTest, DripWaitsFallsBouncesAndHidesBelowTheBottom) {
    ProgressDrip drip;
    drip.Start(3, 100, 50, 140, 200);
    EXPECT_EQ(drip.GetCurrentTile(), 3);
    EXPECT_GE(drip.X(), 100);
    EXPECT_LE(drip.X(), 140);
    EXPECT_EQ(drip.Y(), 50);
    EXPECT_LE(drip.Delay(), 65);
    EXPECT_LE(std::abs(drip.SpeedX()), 1.0);
    const int delay = drip.Delay();
    for (int i = 0; i < delay; ++i) drip.Update();
    // The waiting updates have counted the delay down to 0 but have not moved the drip.
    EXPECT_EQ(drip.Y(), 50);
    drip.Update();
    EXPECT_DOUBLE_EQ(drip.SpeedY(), 0.1);
    EXPECT_DOUBLE_EQ(drip.Y(), 50.1);
    int updates = 0;
    // After n falling updates the drip has dropped 0.1 * n * (n + 1) / 2: 148.5 pixels for 54 and
    // 154 for 55, so it passes the 150 of this box at the 55th.
    while (drip.IsEnabled() && updates < 1000) {
        drip.Update();
        ++updates;
        // The drip turns after it has crossed a wall, so it may be outside by one step, at most 1
        // pixel; 1e-9 allows for rounding.
        EXPECT_GE(drip.X(), 100 - 1.0 - 1e-9);
        EXPECT_LE(drip.X(), 140 + 1.0 + 1e-9);
    }
    EXPECT_FALSE(drip.IsEnabled());
    EXPECT_GT(drip.Y(), 200);
}

TEST_F(ProgressDropsTest, DripBlockRoundTripsAndFailsCleanly) {
    ProgressDrip drip;
    drip.Start(2, 10, 20, 30, 40);
    drip.Update();
    const std::vector<std::uint8_t> saved = Save(drip);
    ASSERT_GT(saved.size(), ProgressDrip::kBlockSize);
    // The integers are little-endian and these values are below 256, so the lowest byte of each
    // shows the whole value: left at 0, bottom at 12, delay at 16.
    EXPECT_EQ(saved[0], 10);
    EXPECT_EQ(saved[12], 40);
    EXPECT_EQ(saved[16], drip.Delay());
    ProgressDrip copy;
    ASSERT_TRUE(Load(copy, saved)) << Pieces::LoadFailure();
    EXPECT_EQ(Save(copy), saved);
    std::vector<std::uint8_t> late = saved;
    late[16] = 66;  // delay above 65
    ProgressDrip bad;
    EXPECT_FALSE(Load(bad, late));
    CheckDamage<ProgressDrip>(saved);
}

TEST_F(ProgressDropsTest, BubbleRisesThroughItsTilesAndLeavesAtTheTop) {
    ProgressBubble bubble;
    bubble.Set(0, 100, 50, 200, 25, 195, -1.0);
    // Fifths of 100 pixels: 0 until 20 risen, then one more per 20, at most 4.
    EXPECT_EQ(bubble.FrameFor(195), 0);
    EXPECT_EQ(bubble.FrameFor(180), 0);
    EXPECT_EQ(bubble.FrameFor(179), 1);
    EXPECT_EQ(bubble.FrameFor(139), 3);
    EXPECT_EQ(bubble.FrameFor(101), 4);
    // 150 pixels risen would be tile 7 without the cap.
    EXPECT_EQ(bubble.FrameFor(50), 4);
    int updates = 0;
    while (!bubble.dead && updates < 1000) {
        bubble.Update();
        ++updates;
    }
    EXPECT_TRUE(bubble.dead);
    EXPECT_LT(bubble.GetY(), 100);
    // The upper edge is half a tile, 20 pixels, above the centre, so it passes y 100 with the
    // centre at 119. That is 81 risen, 81 / 20, tile 4.
    EXPECT_EQ(bubble.GetCurrentTile(), 4);
}

TEST_F(ProgressDropsTest, AFlatChamberNeverDividesByZero) {
    ProgressBubble bubble;
    // Top and bottom are both 100, so a fifth is 0 and the tile is 0 wherever the bubble is.
    bubble.Set(0, 100, 50, 100, 25, 100, -1.0);
    EXPECT_EQ(bubble.FrameFor(90), 0);
    bubble.Set(0, 100, 50, 103, 25, 100, -1.0);
    // Three pixels high: a fifth is 0.6, which whole numbers would cut to 0, and 3 risen gives 5,
    // capped at 4.
    EXPECT_EQ(bubble.FrameFor(100), 4);
}

TEST_F(ProgressDropsTest, BubbleBlockRoundTripsAndFailsCleanly) {
    ProgressBubble bubble;
    // All seven values differ, so two fields exchanged in only the saving or the loading would
    // show.
    bubble.Set(1, 2, 3, 4, 2.5, 3.5, -0.5);
    const std::vector<std::uint8_t> saved = Save(bubble);
    ASSERT_GT(saved.size(), ProgressBubble::kBlockSize);
    EXPECT_EQ(saved[4], 2);
    EXPECT_EQ(saved[12], 4);
    ProgressBubble copy;
    ASSERT_TRUE(Load(copy, saved)) << Pieces::LoadFailure();
    EXPECT_EQ(Save(copy), saved);
    CheckDamage<ProgressBubble>(saved);
}

}  // namespace
