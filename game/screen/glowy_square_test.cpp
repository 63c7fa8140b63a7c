/*
 * Checks the glow of a grid cell through its public interface: the opacities each strength gives,
 * how many updates it lives, and the bytes it saves. The fixture supplies a small picture bank and
 * a chain query that answers from a flag, so a test decides whether a glow is held lit. Life is
 * measured by updating until the glow reports itself dead. The saving tests write a sprite to
 * bytes, load them into a fresh object and compare what that object saves or shows, including
 * after cuts and altered bytes.
 */
#include "game/screen/glowy_square.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/sprites/serial_sprite.h"
#include "foundation/files/memory_file.h"
#include "game/app/overlays.h"
#include "game/pieces/pieces_context.h"
#include "game/pieces/testing/saved_sprite.h"
#include "game/testing/game_harness.h"

namespace {

// The shared application goes first: the fixture turns the sprite manager
// on and sets its own bank.
class GlowySquareTest : private game_testing::WithoutSharedGame, public ::testing::Test {
protected:
    // The sprite manager, loaded sprites and load failure are global, so each test clears them
    // before it builds its own bank. The chain query captures this fixture, so it must not outlive
    // it.
    void SetUp() override {
        KrSprite::ResetManager();
        KrSerialSprite::ClearLoadedSprites();
        Pieces::ClearLoadFailure();
        bank = std::make_unique<Overlays>();
        bank->SquareGlow.CreateImage(240, 160);
        bank->SquareGlow.SetTiles(6, 2, 3);
        bank->Interference.CreateImage(240, 160);
        bank->Interference.SetTiles(6, 2, 3);
        Pieces::SetBank(bank.get());
        GlowySquare::SetChainInProgressQuery([this] { return chainInProgress; });
    }
    void TearDown() override {
        // The query and the bank pointer are dropped here because the fixture's members, the bank
        // among them, are destroyed right after TearDown.
        GlowySquare::SetChainInProgressQuery(nullptr);
        Pieces::SetBank(nullptr);
        KrSerialSprite::ClearLoadedSprites();
        KrSprite::ResetManager();
    }

    static std::vector<std::uint8_t> Save(GameSprite& sprite) { return pieces_testing::SaveSpriteBytes(sprite); }
    static bool Load(GameSprite& sprite, const std::vector<std::uint8_t>& bytes) {
        return pieces_testing::LoadSpriteBytes(sprite, bytes);
    }
    // Updates until the glow is dead; the number of updates it lived.
    static int Life(GlowySquare& glow, int limit = 1000) {
        // The limit ends the loop for a glow that a chain still holds, and the limit itself is
        // then returned. The update that marks the glow dead is counted.
        int n = 0;
        while (!glow.dead && n < limit) {
            glow.Update();
            ++n;
        }
        return n;
    }

    std::unique_ptr<Overlays> bank;
    bool chainInProgress = false;
};

TEST_F(GlowySquareTest, OpacitiesByStrength) {
    struct Row {
        int strength, start, end;
    };
    // The start opacity is 60 plus 10 per strength, capped at 100, and the end opacity lies 40
    // below it. Strength 3 gives 90 and 50; 5 and 9 both reach the cap; -4 counts as 0.
    for (const Row& r : {Row{0, 60, 20}, Row{3, 90, 50}, Row{5, 100, 60}, Row{9, 100, 60}, Row{-4, 60, 20}}) {
        GlowySquare glow;
        glow.Start(r.strength);
        EXPECT_EQ(glow.Data().startOpacity, r.start) << r.strength;
        EXPECT_EQ(glow.Data().endOpacity, r.end) << r.strength;
        EXPECT_EQ(glow.Opacity(), 0) << "fully transparent until its first update";
        EXPECT_EQ(glow.Data().flare, 45);
    }
}

TEST_F(GlowySquareTest, FlaresThenWaitsForTheChainThenFadesInOrderOfStrength) {
    // Set before the first update, because without a chain the fade-out delay is scheduled at
    // once.
    chainInProgress = true;
    GlowySquare weak, strong;
    weak.Start(0);
    strong.Start(5);
    weak.Update();
    EXPECT_EQ(weak.Opacity(), 60);  // d = 0: the start opacity, tile 2
    EXPECT_EQ(weak.Tile(), 2);
    // Starts at 1 because one update has already run, so both glows get 45 in all.
    for (int i = 1; i < 45; ++i) weak.Update();
    for (int i = 0; i < 45; ++i) strong.Update();
    EXPECT_EQ(weak.Data().flare, 0);
    // Held while the chain is built.
    for (int i = 0; i < 300; ++i) {
        weak.Update();
        strong.Update();
    }
    EXPECT_FALSE(weak.dead);
    EXPECT_EQ(weak.Data().fadeState, 0);
    // Strength 0 ends at 20; the range leaves room for the last step of the flare to stop just
    // short of it.
    EXPECT_GE(weak.Opacity(), 20);  // settled near its end opacity
    EXPECT_LE(weak.Opacity(), 22);
    // The chain completes: delay 5 strength + 1, then 25 updates of fading.
    weak.SetRelease();
    strong.SetRelease();
    // The query still reports a chain here, so the release alone lets the glows go. Strength 0
    // waits 5 * 0 + 1 = 1 update and strength 5 waits 5 * 5 + 1 = 26, each followed by 25 of
    // fading.
    EXPECT_EQ(Life(weak), 1 + 25);
    EXPECT_EQ(Life(strong), 26 + 25);
    EXPECT_EQ(weak.Opacity(), 0);
}

TEST_F(GlowySquareTest, WithoutAChainItGoesOutAtOnceAfterItsFlare) {
    GlowySquare glow;
    // 5 * 2 + 1 + 25 = 36 updates, fewer than the 45 of the flare, so the glow dies before its
    // flare has run out.
    glow.Start(2);
    // Delay 11 from the first update; the flare still runs meanwhile.
    EXPECT_EQ(Life(glow), 11 + 25);
}

TEST_F(GlowySquareTest, InterferenceWaitsItsExtraDelayFirst) {
    InterferenceSquare glow;
    glow.Start(0);
    glow.SetExtraDelay(10);
    // The extra delay comes on top of the ordinary life of strength 0, which is 1 + 25 updates.
    EXPECT_EQ(Life(glow), 10 + 1 + 25);
    EXPECT_EQ(glow.GetType(), 35);
}

TEST_F(GlowySquareTest, BlockLayoutAndRoundTrip) {
    chainInProgress = true;
    GlowySquare glow;
    glow.Start(4);
    for (int i = 0; i < 20; ++i) glow.Update();
    glow.SetRelease();
    const std::vector<std::uint8_t> saved = Save(glow);
    ASSERT_GT(saved.size(), GlowySquare::Block::kSize);
    // Rebuilds a little-endian word. The top byte is made unsigned first, since shifting a large
    // byte by 24 would not fit a signed int.
    const auto at = [&](std::size_t o) {
        return static_cast<std::int32_t>(saved[o] | saved[o + 1] << 8 | saved[o + 2] << 16 |
                                         static_cast<std::uint32_t>(saved[o + 3]) << 24);
    };
    EXPECT_EQ(at(0), 4);
    EXPECT_EQ(at(4), 100);
    EXPECT_EQ(at(8), 60);
    // 20 of the 45 flare updates are used up, which leaves 25.
    EXPECT_EQ(at(12), 25);
    const std::int32_t frames[8] = {2, 3, 4, 3, 2, 1, 0, 0};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(at(28 + 4 * static_cast<std::size_t>(i)), frames[i]);
    EXPECT_EQ(saved[60], 1);
    EXPECT_EQ(saved[61] | saved[62] | saved[63], 0);

    GlowySquare copy;
    ASSERT_TRUE(Load(copy, saved)) << Pieces::LoadFailure();
    // Comparing whole saves also covers the sprite layers that follow the block.
    EXPECT_EQ(Save(copy), saved);
}

TEST_F(GlowySquareTest, InterferenceBodyIsItsDelayThenTheGlow) {
    InterferenceSquare glow;
    glow.Start(1);
    // Four different bytes make the byte order visible: the lowest, 04, comes first.
    glow.SetExtraDelay(0x01020304);
    const std::vector<std::uint8_t> saved = Save(glow);
    EXPECT_EQ(saved[0], 0x04);
    EXPECT_EQ(saved[3], 0x01);
    EXPECT_EQ(saved[4], 1);  // strength
    InterferenceSquare copy;
    ASSERT_TRUE(Load(copy, saved)) << Pieces::LoadFailure();
    EXPECT_EQ(copy.ExtraDelay(), 0x01020304);
    EXPECT_EQ(Save(copy), saved);
}

TEST_F(GlowySquareTest, DamagedBlocksFailCleanly) {
    GlowySquare glow;
    glow.Start(3);
    const std::vector<std::uint8_t> saved = Save(glow);
    // Every cut.
    for (std::size_t n = 0; n < saved.size(); ++n) {
        GlowySquare copy;
        EXPECT_FALSE(Load(copy, std::vector<std::uint8_t>(saved.begin(), saved.begin() + static_cast<long>(n))))
            << n;
    }
    // Out-of-range fields: (offset, value).
    const std::pair<std::size_t, std::int32_t> bad[] = {{0, -1},  {0, 5000}, {4, 101}, {8, -1}, {12, 46},
                                                        {16, 26}, {20, -3},  {24, 3},  {28, 6}, {56, -1}};
    // The values lie outside the accepted ranges, many by just one: opacity 101, flare 46 of 45,
    // fade 26 of 25, state 3 of 2. Offsets 28 and 56 are the first and the last of the eight
    // tiles.
    for (const auto& [offset, value] : bad) {
        std::vector<std::uint8_t> damaged = saved;
        for (int i = 0; i < 4; ++i) damaged[offset + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
        GlowySquare copy;
        // Cleared so that the message expected below comes from this case and not from the one
        // before.
        Pieces::ClearLoadFailure();
        EXPECT_FALSE(Load(copy, damaged)) << offset;
        EXPECT_FALSE(Pieces::LoadFailure().empty()) << offset;
    }
    // Single-byte changes never crash; what loads saves a form that loads
    // back to itself.
    for (std::size_t i = 0; i < saved.size(); ++i) {
        std::vector<std::uint8_t> damaged = saved;
        // The mask is not zero, so the byte really changes. Refusing it is as good an outcome as
        // loading it.
        damaged[i] ^= 0xA5;
        GlowySquare copy;
        if (!Load(copy, damaged)) continue;
        const std::vector<std::uint8_t> again = Save(copy);
        GlowySquare second;
        ASSERT_TRUE(Load(second, again)) << i;
        EXPECT_EQ(Save(second), again) << i;
    }
}

// The opacity is not saved; a glow read back at any point of its life
// shows as it did and goes on the same way.
TEST_F(GlowySquareTest, AGlowReadBackHasItsOpacity) {
    struct Case {
        bool held;    // a chain holds it lit through its flare, then lets go
        int updates;  // after the start, or after the release when held
    };
    // Strength 3 waits 16 updates and fades for 25, so it lives 41 once let go. The counts fall
    // before the fade, at its start (17 and 18) and well inside it (30), all short of death.
    const Case cases[] = {{false, 0}, {false, 1}, {false, 10}, {false, 17}, {false, 18}, {false, 30},
                          {true, 0},  {true, 1},  {true, 5},   {true, 20},  {true, 30}};
    for (const Case& c : cases) {
        chainInProgress = c.held;
        GlowySquare glow;
        glow.Start(3);
        if (c.held) {
            // 50 updates outlast the flare, so the glow has settled before it is released.
            for (int i = 0; i < 50; ++i) glow.Update();
            glow.SetRelease();
        }
        for (int i = 0; i < c.updates; ++i) glow.Update();
        ASSERT_FALSE(glow.dead) << c.held << " " << c.updates;
        GlowySquare copy;
        ASSERT_TRUE(Load(copy, Save(glow))) << Pieces::LoadFailure();
        EXPECT_EQ(copy.Opacity(), glow.Opacity()) << c.held << " " << c.updates;
        EXPECT_EQ(copy.GetTint(), glow.GetTint()) << c.held << " " << c.updates;
        EXPECT_EQ(copy.Tile(), glow.Tile()) << c.held << " " << c.updates;
        // One more update shows that the saved counters came back too, not just the present look.
        glow.Update();
        copy.Update();
        EXPECT_EQ(copy.Opacity(), glow.Opacity()) << c.held << " " << c.updates << " and one more";
    }
}

}  // namespace
