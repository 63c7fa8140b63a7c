/*
 * Checks which tile a cursor shows as it enters and leaves its hot rectangle, and what its saved
 * record holds. The fixture gives a cursor a four-tile strip and an animation sequence; tests then
 * move it, draw it into a recording image and read back the tile. Saving and loading both go
 * through Serialize on memory files. A record is 26 bytes, followed for an animated hot look by a
 * 4-byte count and the tile block.
 */
#include "engine/widgets/kr_cursor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/overlays/testing/overlay_fixture.h"
#include "foundation/files/memory_file.h"
#include "foundation/time/engine_update_counter.h"
#include "framework/graphics/graphics.h"
#include "framework/graphics/testing/recording_image.h"

namespace {

class CursorTest : public engine_testing::OverlayTest {
protected:
    CursorTest() : g(&screen) {
        cursor.CreateStrip(4, 4, 4);  // tiles 0..3
        cursor.SetSequence({1, 2, 3});
        cursor.SetFrameDelay(2);
        cursor.Reset(KrRect{0, 0, 20, 20});
    }
    // Hidden before the members are destroyed; tests do the same for the cursors they build
    // themselves.
    ~CursorTest() override { cursor.Hide(); }

    // Where the cursor is drawn, then which tile shows.
    int DrawAt(int x, int y) {
        cursor.SetPos(x, y);
        cursor.Draw(g);
        return cursor.GetCurrentTile();
    }
    std::vector<std::uint8_t> Save(KrCursor& c) {
        // This handle keeps the file alive once the temporary stream is gone, so its bytes can
        // still be read.
        FileHandle out = KrMemoryFile::Open();
        EXPECT_TRUE(c.Serialize(SaveStream(out, false)));
        return static_cast<KrMemoryFile*>(out.Get())->Bytes();
    }
    static bool Load(KrCursor& c, const std::vector<std::uint8_t>& bytes) {
        return c.Serialize(SaveStream(KrMemoryFile::Open(bytes), true));
    }

    // Declared before g, which takes its address: members are built in this order.
    Pyxa::testing::RecordingImage screen{800, 600};
    Pyxa::Graphics g;
    KrCursor cursor;
};

TEST_F(CursorTest, StartsOnLayerOneShownAndUnscrolled) {
    KrCursor fresh;
    EXPECT_EQ(fresh.GetLayer(), 1);
    EXPECT_TRUE(fresh.IsShown());
    EXPECT_FALSE(fresh.ScrollsWithPlane());
    EXPECT_EQ(fresh.normalFrame, -1);
    EXPECT_EQ(fresh.hotFrame, -1);
    fresh.Hide();
}

TEST_F(CursorTest, TheHotRectanglePicksTheLook) {
    struct Case {
        const char* what;
        bool outside;
        int x, y;
        int tile;
    };
    cursor.SetHotRect(3, KrRect{0, 0, 20, 20});
    EXPECT_EQ(cursor.GetCurrentTile(), 3);  // shown at once
    // With the rectangle 0..20, x = 20 is already out and 0 still in. The last two cases turn the
    // test round: the hot tile 3 shows at (30, 30) and the normal tile 0 at (10, 10).
    const Case cases[] = {
        {"inside", false, 10, 10, 3},
        {"right edge is outside", false, 20, 10, 0},
        {"top-left corner is inside", false, 0, 0, 3},
        {"below", false, 10, 25, 0},
        {"hot outside, inside", true, 10, 10, 0},
        {"hot outside, outside", true, 30, 30, 3},
    };
    for (const Case& c : cases) {
        cursor.hotOutside = c.outside;
        EXPECT_EQ(DrawAt(c.x, c.y), c.tile) << c.what;
    }
}

// Without SetHotRect both looks are the same, so neither (50, 50), outside the rectangle, nor (5,
// 5), inside it, replaces tile 2.
TEST_F(CursorTest, EqualLooksSkipTheHotTest) {
    cursor.SetTile(2);  // an owner's tile stays: no test picks the normal one
    EXPECT_EQ(DrawAt(50, 50), 2);
    EXPECT_EQ(DrawAt(5, 5), 2);
}

TEST_F(CursorTest, AnAnimatedHotLookPlaysTheStripWhileHot) {
    cursor.animatedHot = true;
    EXPECT_EQ(DrawAt(5, 5), 1);  // started from the sequence's first entry
    EXPECT_TRUE(cursor.IsAnimating());
    // The frame delay is 2 updates, so adding 2 to the shared counter moves the sequence on by one
    // entry, from tile 1 to tile 2.
    EngineUpdateCounter += 2;
    EXPECT_EQ(DrawAt(6, 6), 2);  // running on, not restarted
    EXPECT_EQ(DrawAt(40, 40), 0);
    EXPECT_FALSE(cursor.IsAnimating());
    EXPECT_EQ(DrawAt(5, 5), 1);  // hot again: from the start
    // SetHotRect ends the animated look.
    cursor.SetHotRect(2, KrRect{0, 0, 10, 10});
    EXPECT_FALSE(cursor.animatedHot);
    EXPECT_FALSE(cursor.IsAnimating());
    EXPECT_EQ(cursor.GetCurrentTile(), 2);
}

TEST_F(CursorTest, SavesAndLoadsItsLooksAndTheAnimationState) {
    cursor.SetHotRect(3, KrRect{1, 2, 30, 40});
    cursor.hotOutside = true;
    std::vector<std::uint8_t> plain = Save(cursor);
    EXPECT_EQ(plain.size(), 26u);

    cursor.animatedHot = true;
    DrawAt(50, 50);  // hot (outside): the animation runs
    std::vector<std::uint8_t> animated = Save(cursor);
    const std::vector<std::uint8_t> block = cursor.SaveTileState();
    // Fatal on failure, because the next check steps back block.size() bytes from the end of the
    // record.
    ASSERT_EQ(animated.size(), 26u + 4u + block.size());
    EXPECT_EQ(std::vector<std::uint8_t>(animated.end() - static_cast<long>(block.size()), animated.end()), block);

    KrCursor loaded;
    loaded.CreateStrip(4, 4, 4);
    ASSERT_TRUE(Load(loaded, animated));
    EXPECT_EQ(loaded.normalFrame, 0);
    EXPECT_EQ(loaded.hotFrame, 3);
    EXPECT_EQ(loaded.hotRect, (KrRect{1, 2, 30, 40}));
    EXPECT_TRUE(loaded.animatedHot);
    EXPECT_TRUE(loaded.hotOutside);
    EXPECT_EQ(loaded.SaveTileState(), block);
    EXPECT_EQ(Save(loaded), animated);

    KrCursor again;
    ASSERT_TRUE(Load(again, plain));
    EXPECT_FALSE(again.animatedHot);
    EXPECT_EQ(Save(again), plain);
    loaded.Hide();
    again.Hide();
}

TEST_F(CursorTest, ADamagedRecordChangesNothing) {
    cursor.animatedHot = true;
    DrawAt(5, 5);
    const std::vector<std::uint8_t> good = Save(cursor);
    // Joins the good record's first 26 bytes, the given count at offset 26 and blockBytes bytes
    // from offset 30. Bytes beyond the real block stay zero, and the min keeps the copy from
    // reading past it.
    auto withCount = [&](std::int32_t count, std::size_t blockBytes) {
        std::vector<std::uint8_t> bytes(good.begin(), good.begin() + 26);
        bytes.resize(26 + 4 + blockBytes);
        std::memcpy(bytes.data() + 26, &count, 4);
        const std::vector<std::uint8_t> block = cursor.SaveTileState();
        std::memcpy(bytes.data() + 30, block.data(), std::min(blockBytes, block.size()));
        return bytes;
    };
    const std::size_t blockSize = cursor.SaveTileState().size();
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Case> cases = {
        {"empty", {}},
        {"cut in the rectangle", std::vector<std::uint8_t>(good.begin(), good.begin() + 12)},
        {"cut before the count", std::vector<std::uint8_t>(good.begin(), good.begin() + 26)},
        {"cut in the block", std::vector<std::uint8_t>(good.begin(), good.end() - 1)},
        {"count below 28", withCount(24, 24)},
        {"count above 4127", withCount(4128, 4128)},
        {"count beyond the bytes", withCount(static_cast<std::int32_t>(blockSize) + 4, blockSize)},
        {"negative count", withCount(-4, 0)},
    };
    // A block whose own size claims more than the count gives.
    std::vector<std::uint8_t> lying = withCount(28, 28);
    // The count of 28 is itself allowed, so only the block's own size, 32 in its first four bytes,
    // is wrong.
    const std::uint32_t claimed = 32;
    std::memcpy(lying.data() + 30, &claimed, 4);
    cases.push_back({"block size above the count", lying});
    // A block whose size is not a multiple of 4.
    std::vector<std::uint8_t> odd = withCount(static_cast<std::int32_t>(blockSize) + 1, blockSize + 1);
    // Count and block size are raised together, so they agree and only the multiple-of-4 rule is
    // broken.
    const std::uint32_t oddSize = static_cast<std::uint32_t>(blockSize) + 1;
    std::memcpy(odd.data() + 30, &oddSize, 4);
    cases.push_back({"block size not a multiple of 4", odd});

    // Its rectangle and hot tile differ from those in the records, so a partly applied load would
    // show. Its own record has no tile block, which is why the tile state is compared separately.
    KrCursor target;
    target.CreateStrip(4, 4, 4);
    target.SetHotRect(2, KrRect{5, 5, 6, 6});
    const std::vector<std::uint8_t> before = Save(target);
    const std::vector<std::uint8_t> tilesBefore = target.SaveTileState();
    for (const Case& c : cases) {
        EXPECT_FALSE(Load(target, c.bytes)) << c.what;
        EXPECT_EQ(Save(target), before) << c.what;
        EXPECT_EQ(target.SaveTileState(), tilesBefore) << c.what;
    }
    target.Hide();
}

}  // namespace
