/*
 * Checks tile selection, sequence playback and saved state of a tiled overlay on a sheet of 8
 * tiles that the fixture sets up for each test. Time is an update counter that the tests raise by
 * hand, and due animation steps are taken when the overlay is drawn, so counting and drawing go
 * together. The saved-state tests patch single words of a small valid block and look at what a
 * load accepts, refuses or cuts down.
 */
#include "engine/overlays/tiled_overlay.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/overlays/testing/overlay_fixture.h"
#include "foundation/time/engine_update_counter.h"
#include "framework/graphics/graphics.h"
#include "framework/graphics/testing/recording_image.h"

namespace {

using engine_testing::OverlayTest;

class CountingTiles : public KrTiledOverlay {
public:
    CountingTiles() : KrTiledOverlay(31) {}
    void OnAnimationEnd() override { ++ends; }
    int ends = 0;
};

class TiledOverlayTest : public OverlayTest {
protected:
    TiledOverlayTest() : g(&screen) {
        EngineUpdateCounter = 5000;
        // A 4-column, 2-row sheet of 8 tiles of 32 x 32.
        SetSolid(tiles, 128, 64, 0xFF102030);
        // The arguments are count, rows and columns, so a cell is 128 / 4 = 32 wide and 64 / 2 =
        // 32 high.
        tiles.SetTiles(8, 2, 4);
    }

    void Draw() { tiles.Draw(g); }
    // One draw per update for `updates` updates.
    void DrawEachUpdate(int updates) {
        for (int i = 0; i < updates; ++i) {
            ++EngineUpdateCounter;
            Draw();
        }
    }

    // Declared before g, which is built on its address; members are constructed in this order.
    Pyxa::testing::RecordingImage screen{800, 600};
    Pyxa::Graphics g;
    CountingTiles tiles;
};

TEST_F(TiledOverlayTest, TileRectangles) {
    struct Case {
        int tile;
        bool accepted;
        KrRect rect;
    };
    // The order matters: SetTile answers false for a tile outside 0..7 and also for the tile
    // already shown, and a refusal keeps the last rectangle. Tile 5 is in column 5 % 4 = 1, row 5
    // / 4 = 1, hence {32, 32, 64, 64}, and asking for it again fails.
    const Case cases[] = {
        {5, true, {32, 32, 64, 64}},   {8, false, {32, 32, 64, 64}}, {5, false, {32, 32, 64, 64}},
        {-1, false, {32, 32, 64, 64}}, {0, true, {0, 0, 32, 32}},    {7, true, {96, 32, 128, 64}},
        {3, true, {96, 0, 128, 32}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tile);
        EXPECT_EQ(tiles.SetTile(c.tile), c.accepted);
        EXPECT_EQ(tiles.GetSourceRect(), c.rect);
    }
    EXPECT_EQ(tiles.GetCurrentTile(), 3);
}

TEST_F(TiledOverlayTest, GridSetUp) {
    EXPECT_EQ(tiles.GetTileWidth(), 32);
    EXPECT_EQ(tiles.GetTileHeight(), 32);
    EXPECT_EQ(tiles.GetLength(), 8);
    EXPECT_EQ(tiles.Sequence(), (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(tiles.GetCurrentTile(), 0);
    EXPECT_EQ(tiles.GetSourceRect(), (KrRect{0, 0, 32, 32}));

    tiles.SetTiles(3, 0, 1);  // ignored
    EXPECT_EQ(tiles.GetTileCount(), 8);

    KrTiledOverlay strip(31);
    // Four tiles of 20 x 10 in one column make a 20 x 40 image, so tile 2 starts at y = 2 * 10 =
    // 20.
    strip.CreateStrip(20, 4, 10);
    EXPECT_EQ(strip.GetImageWidth(), 20);
    EXPECT_EQ(strip.GetImageHeight(), 40);
    EXPECT_EQ(strip.GetRows(), 4);
    EXPECT_EQ(strip.GetColumns(), 1);
    EXPECT_TRUE(strip.SetTile(2));
    EXPECT_EQ(strip.GetSourceRect(), (KrRect{0, 20, 20, 30}));

    KrTiledOverlay none(31);
    none.CreateStrip(0, 4, 10);  // no image, the grid all the same
    EXPECT_FALSE(none.HasImage());
    EXPECT_EQ(none.GetTileCount(), 4);
}

TEST_F(TiledOverlayTest, MissingPictureShowsWhole) {
    KrTiledOverlay missing(31);
    EXPECT_FALSE(missing.LoadTiles("nothing.png", "", 4, 2, 8));
    ASSERT_TRUE(missing.IsImageMissing());
    const KrRect whole = missing.GetSourceRect();
    EXPECT_TRUE(missing.SetTile(5));
    EXPECT_EQ(missing.GetCurrentTile(), 5);
    EXPECT_EQ(missing.GetSourceRect(), whole);
}

TEST_F(TiledOverlayTest, Sequences) {
    // One entry outside the 8 tiles empties the sequence, valid entries included.
    tiles.SetSequence({0, 1, 9});
    EXPECT_EQ(tiles.GetLength(), 0);
    tiles.SetSequence({4, 2, 6});
    EXPECT_EQ(tiles.GetLength(), 3);
    EXPECT_EQ(tiles.GetPosition(), 0);

    // Either argument order gives the range lower bound first.
    for (auto [a, b] : {std::pair{5, 2}, std::pair{2, 5}}) {
        tiles.SetSequenceRange(a, b);
        EXPECT_EQ(tiles.Sequence(), (std::vector<std::int32_t>{2, 3, 4, 5}));
        EXPECT_EQ(tiles.GetLength(), 4);
    }

    // Start positions index the sequence, not the sheet: with 4 entries 0..3 are accepted, and
    // position 3 shows tile 5.
    EXPECT_FALSE(tiles.Play(-1, false));
    EXPECT_FALSE(tiles.Play(4, false));
    EXPECT_TRUE(tiles.Play(3, false));
    EXPECT_EQ(tiles.GetCurrentTile(), 5);
}

TEST_F(TiledOverlayTest, LoopCatchesUpStepsThatFellDue) {
    tiles.SetSequence({3, 1, 2});
    tiles.SetFrameDelay(5);
    ASSERT_TRUE(tiles.Play(0, false));

    // A new tile every 5 updates.
    std::vector<int> shown;
    // Play happens at update 5000, so steps fall on the 5th, 10th and 15th draw; the first tile is
    // therefore seen four times, not five.
    for (int i = 0; i < 15; ++i) {
        DrawEachUpdate(1);
        shown.push_back(tiles.GetCurrentTile());
    }
    EXPECT_EQ(shown, (std::vector<int>{3, 3, 3, 3, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 3}));

    // Not drawn for 12 updates: two steps at once, 2 updates carried over.
    EngineUpdateCounter += 12;
    // The last step was at 5015 and the counter is now 5027, so two steps of 5 are due, from 3
    // over 1 to 2. The remainder of 2 puts the next step at 5030, three updates from here.
    Draw();
    EXPECT_EQ(tiles.GetCurrentTile(), 2);
    DrawEachUpdate(2);
    EXPECT_EQ(tiles.GetCurrentTile(), 2);
    DrawEachUpdate(1);
    EXPECT_EQ(tiles.GetCurrentTile(), 3);
    EXPECT_EQ(tiles.ends, 0);
}

TEST_F(TiledOverlayTest, PlayOnceEndsOnce) {
    struct Case {
        const char* what;
        bool reverse;
        int start;
        std::vector<int> shown;
    };
    const Case cases[] = {
        {"forward", false, 0, {1, 2, 2, 2}},
        {"backward", true, 2, {1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tiles.SetSequence({0, 1, 2});
        tiles.SetFrameDelay(2);
        tiles.ends = 0;
        ASSERT_TRUE(tiles.Play(c.start, true));
        tiles.SetReverse(c.reverse);
        std::vector<int> shown;
        for (int i = 0; i < 4; ++i) {
            DrawEachUpdate(2);
            shown.push_back(tiles.GetCurrentTile());
            // Reaching the last entry is not yet the end: the animation still runs at i = 1 and
            // stops on the step after it, at i = 2.
            EXPECT_EQ(tiles.IsAnimating(), i < 2) << i;
        }
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(tiles.ends, 1);
    }
}

TEST_F(TiledOverlayTest, DelayZeroStepsEveryUpdate) {
    tiles.SetSequence({0, 1, 2, 3});
    tiles.SetFrameDelay(0);
    ASSERT_TRUE(tiles.Play(0, false));
    std::vector<int> shown;
    for (int i = 0; i < 5; ++i) {
        DrawEachUpdate(1);
        shown.push_back(tiles.GetCurrentTile());
    }
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 3, 0, 1}));
}

TEST_F(TiledOverlayTest, PausedTimerHoldsTheAnimation) {
    tiles.SetSequence({0, 1, 2, 3});
    tiles.SetFrameDelay(1);
    ASSERT_TRUE(tiles.Play(0, false));
    DrawEachUpdate(2);
    EXPECT_EQ(tiles.GetCurrentTile(), 2);
    tiles.AnimationTimer().Pause();
    DrawEachUpdate(3);
    EXPECT_EQ(tiles.GetCurrentTile(), 2);
    tiles.AnimationTimer().Resume();
    DrawEachUpdate(1);
    // Had the 3 paused updates counted, 4 steps would be due and the tile would come round to 2
    // again; tile 3 proves a single step.
    EXPECT_EQ(tiles.GetCurrentTile(), 3);
}

TEST_F(TiledOverlayTest, EmptySequenceNeverGrows) {
    tiles.SetSequence({0, 9});  // emptied
    tiles.SetFrameDelay(1);
    // Play accepts position 0 even for an empty sequence, so the draws below run with nothing to
    // step through.
    ASSERT_TRUE(tiles.Play(0, false));
    DrawEachUpdate(50);
    EXPECT_EQ(tiles.GetPosition(), 0);
    EXPECT_LE(tiles.Sequence().size(), 1u);
}

TEST_F(TiledOverlayTest, TileStateRoundTrip) {
    tiles.SetSequence({6, 4, 2, 7});
    tiles.SetFrameDelay(9);
    ASSERT_TRUE(tiles.Play(2, true));
    tiles.SetReverse(true);
    const std::vector<std::uint8_t> block = tiles.SaveTileState();
    // Seven words go with the entries, so 4 entries take 4 * 11 = 44 bytes, the value the size
    // word holds.
    ASSERT_EQ(block.size(), 4u * (4 + 7));
    EXPECT_EQ(block[0], 44);

    KrTiledOverlay copy(31);
    SetSolid(copy, 128, 64, 0xFF000000);
    copy.SetTiles(8, 2, 4);
    ASSERT_TRUE(copy.LoadTileState(block));
    EXPECT_EQ(copy.Sequence(), tiles.Sequence());
    EXPECT_EQ(copy.GetPosition(), 2);
    EXPECT_EQ(copy.GetLength(), 4);
    EXPECT_EQ(copy.GetFrameDelay(), 9u);
    EXPECT_TRUE(copy.IsAnimating());
    EXPECT_TRUE(copy.IsPlayOnce());
    EXPECT_TRUE(copy.IsReverse());
    EXPECT_EQ(copy.GetCurrentTile(), 2);
    EXPECT_EQ(copy.GetSourceRect(), (KrRect{64, 0, 96, 32}));
    EXPECT_EQ(copy.SaveTileState(), block);

    KrTiledOverlay clone(31);
    clone.CopyFrom(tiles);
    EXPECT_EQ(clone.Sequence(), tiles.Sequence());
    EXPECT_EQ(clone.GetSourceRect(), tiles.GetSourceRect());
    EXPECT_FALSE(clone.IsAnimating());
}

// A valid block with 2 entries {1, 2}: current 1, position 1, length 2, 8 tiles.
std::vector<std::uint8_t> GoodBlock() {
    // Byte offsets in the result: size 0, entries 4 and 8, current tile 12, position 16, length
    // 20, tile count 24. The tests below patch words by these offsets, so the order here and the
    // offsets there must change together.
    std::vector<std::uint8_t> b;
    for (std::int32_t v : {36, 1, 2, 1, 1, 2, 8, 4, 0x00000101})
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
    return b;
}

// Overwrites one word in place, low byte first; the caller must keep offset + 3 inside b.
void Put(std::vector<std::uint8_t>& b, std::size_t offset, std::int32_t v) {
    for (int i = 0; i < 4; ++i) b[offset + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i));
}

TEST_F(TiledOverlayTest, DamagedTileStatesAreRefused) {
    struct Case {
        const char* what;
        std::size_t offset;  // where the damage goes; the size word is at 0
        std::int32_t value;
        std::size_t keep;  // bytes handed over (0: all)
    };
    // Two entries need 4 * (2 + 7) = 36 bytes and none would need 28, so 24 is too small, while 30
    // is not a whole number of words. Positions end at length - 1, which makes 2 invalid for
    // length 2.
    const Case cases[] = {
        {"size 27", 0, 27, 0},        {"size 30", 0, 30, 0},          {"size 4132", 0, 4132, 0},
        {"size 24", 0, 24, 0},        {"size negative", 0, -36, 0},   {"short block", 0, 36, 35},
        {"length past entries", 20, 3, 0}, {"length negative", 20, -1, 0}, {"position past length", 16, 2, 0},
        {"position negative", 16, -1, 0},  {"too short to hold a size", 0, 36, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> block = GoodBlock();
        Put(block, c.offset, c.value);
        if (c.keep != 0) block.resize(c.keep);
        const std::vector<std::uint8_t> before = tiles.SaveTileState();
        EXPECT_FALSE(tiles.LoadTileState(block));
        // A refused load must leave nothing half applied, so the saved forms before and after have
        // to match.
        EXPECT_EQ(tiles.SaveTileState(), before);
    }
    EXPECT_TRUE(tiles.LoadTileState(GoodBlock()));
}

TEST_F(TiledOverlayTest, LoadedCountsAreCutToTheImage) {
    std::vector<std::uint8_t> block = GoodBlock();
    Put(block, 24, 1000000);  // tile count far past the 8 cells
    Put(block, 12, 500);      // current tile
    // Here bad values are corrected, not refused: the count drops to the image's 8 cells, and
    // current tile 500, outside them, becomes -1.
    ASSERT_TRUE(tiles.LoadTileState(block));
    EXPECT_EQ(tiles.GetTileCount(), 8);
    EXPECT_EQ(tiles.GetCurrentTile(), -1);
    EXPECT_FALSE(tiles.SetTile(8));

    Put(block, 24, -5);  // a negative count would let every tile through
    ASSERT_TRUE(tiles.LoadTileState(block));
    EXPECT_EQ(tiles.GetTileCount(), 0);
    EXPECT_FALSE(tiles.SetTile(3));
}

TEST_F(TiledOverlayTest, WobblerStartsStill) {
    KrWobbler w;
    EXPECT_EQ(w.GetLayer(), 31);
    for (std::int32_t word : w.wobble) EXPECT_EQ(word, 0);
}

}  // namespace
