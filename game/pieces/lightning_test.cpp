/*
 * Checks a bolt's arithmetic on lengths worked out by hand, then its saved form through in-memory
 * files. Save and Load differ only in the stream's loading flag, so both go through the same
 * Serialize.
 */
#include "game/pieces/lightning.h"

#include <gtest/gtest.h>

#include <vector>

#include "foundation/files/memory_file.h"
#include "game/pieces/pieces_context.h"

namespace {

std::vector<std::uint8_t> Save(Lightning& bolt) {
    FileHandle file = KrMemoryFile::Open();
    EXPECT_TRUE(bolt.Serialize(SaveStream(file, false)));
    // The cast relies on the handle holding the memory file opened above.
    return static_cast<KrMemoryFile*>(file.Get())->Bytes();
}
bool Load(Lightning& bolt, const std::vector<std::uint8_t>& bytes) {
    return bolt.Serialize(SaveStream(KrMemoryFile::Open(bytes), true));
}

TEST(LightningTest, AHundredPixelBoltGrowsOverItsTenTicks) {
    Lightning bolt;
    bolt.Start(10, 20, 70, 100);  // 60 x 80: 100 pixels
    EXPECT_EQ(bolt.Segments(), 5);
    EXPECT_EQ(bolt.StepX(), 12);
    EXPECT_EQ(bolt.StepY(), 16);
    std::vector<int> shown;
    for (int i = 0; i < 10; ++i) {
        shown.push_back(bolt.BallsShown());
        bolt.Tick();
    }
    // After i ticks the count is i * 5 / 10 rounded down, so the first ball appears at i = 2 and
    // the fifth never does.
    EXPECT_EQ(shown, (std::vector<int>{0, 0, 1, 1, 2, 2, 3, 3, 4, 4}));
    EXPECT_EQ(bolt.Ticks(), 0);
    EXPECT_EQ(bolt.BallsShown(), 0);
    bolt.Tick();
    EXPECT_EQ(bolt.Ticks(), 0);
}

TEST(LightningTest, ABoltShorterThanASegmentHasNoSteps) {
    Lightning bolt;
    // The distance is the root of 49 + 16, about 8 pixels, which is under one 20-pixel segment.
    bolt.Start(5, 5, 12, 9);
    EXPECT_EQ(bolt.Segments(), 0);
    EXPECT_EQ(bolt.StepX(), 0);
    for (int i = 0; i < 10; ++i, bolt.Tick()) EXPECT_EQ(bolt.BallsShown(), 0);
}

TEST(LightningTest, BlockRoundTripsAndRefusesBadCounts) {
    Lightning bolt;
    // Negative coordinates and a negative step y put sign extension to the test as well.
    bolt.Start(-3, 400, 250, -20);
    bolt.Tick();
    const std::vector<std::uint8_t> saved = Save(bolt);
    ASSERT_EQ(saved.size(), Lightning::kBlockSize);
    EXPECT_EQ(saved[0], 9);  // ticks, little-endian
    EXPECT_EQ(saved[16], 0xFD);  // start x = -3
    EXPECT_EQ(saved[19], 0xFF);
    Lightning copy;
    ASSERT_TRUE(Load(copy, saved));
    EXPECT_EQ(Save(copy), saved);
    for (std::size_t n = 0; n < saved.size(); ++n) {
        Lightning cut;
        EXPECT_FALSE(Load(cut, std::vector<std::uint8_t>(saved.begin(), saved.begin() + static_cast<long>(n)))) << n;
    }
    // Bytes 0 and 3 belong to the ticks, 5 and 7 to the segments. 0x80 in a low byte makes the
    // number too large (128 ticks, or over 32768 segments); in the top byte it makes it negative.
    for (std::size_t offset : {0u, 3u, 5u, 7u}) {
        std::vector<std::uint8_t> damaged = saved;
        damaged[offset] = 0x80;
        Lightning bad;
        EXPECT_FALSE(Load(bad, damaged)) << offset;
        EXPECT_EQ(bad.Ticks(), 0) << "a refused load changes nothing";
    }
}

}  // namespace
