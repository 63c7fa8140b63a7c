/*
 * Runs the chain display without an application by replacing its two seams with counters. The
 * tests add cells and call Update by hand, so each expected tile, scale and end belongs to a known
 * update number. Records pass through memory files, where they are compared, cut short and
 * damaged.
 */
#include "game/screen/chain_bonus_display.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "foundation/files/memory_file.h"
#include "game/pieces/pieces_context.h"

namespace {

// Counting the calls shows that completing a chain releases the glows and plays the sound exactly
// once.
class RecordingChain : public ChainBonusDisplay {
public:
    int releases = 0;
    int sounds = 0;

protected:
    void ReleaseGlows() override { ++releases; }
    void PlayChainSound() override { ++sounds; }
};

// A refused write fails the calling test through EXPECT_TRUE, but the bytes written so far are
// still returned.
std::vector<std::uint8_t> Save(ChainBonusDisplay& d) {
    FileHandle file = KrMemoryFile::Open();
    EXPECT_TRUE(d.Serialize(SaveStream(file, false)));
    return static_cast<KrMemoryFile*>(file.Get())->Bytes();
}
bool Load(ChainBonusDisplay& d, const std::vector<std::uint8_t>& bytes) {
    return d.Serialize(SaveStream(KrMemoryFile::Open(bytes), true));
}

TEST(ChainBonusDisplayTest, AChainOfFourCompletesAtItsThirdCellAndPulsesSixtyUpdates) {
    RecordingChain chain;
    chain.Create();
    chain.chainLength = 4;
    chain.showNumbers = true;
    chain.AddCell(0, 0);
    chain.AddCell(1, 0);
    EXPECT_FALSE(chain.IsPulsing());
    EXPECT_EQ(chain.releases, 0);
    chain.AddCell(2, 0);
    EXPECT_TRUE(chain.IsPulsing());
    EXPECT_EQ(chain.releases, 1);
    EXPECT_EQ(chain.sounds, 1);
    chain.AddCell(3, 0);  // the chain is whole: ignored
    EXPECT_EQ(chain.Cells().size(), 3u);
    int updates = 0;
    // The cap of 1000 keeps a pulse that does not end from hanging the test.
    while (chain.IsPulsing() && updates < 1000) {
        chain.Update();
        ++updates;
    }
    EXPECT_EQ(chain.PulseCounter(), 60);
    EXPECT_EQ(updates, 61);  // the 61st update sees the counter at 60 and ends
    // Each star ran its whole pulse: last tile, shrunk to nothing.
    for (const auto& cell : chain.Cells()) {
        EXPECT_EQ(cell.frame, ChainBonusDisplay::PulseFrame(30));
        EXPECT_NEAR(cell.scale, 0.0, 1e-12);
    }
    chain.Clear();
    EXPECT_TRUE(chain.Cells().empty());
    EXPECT_FALSE(chain.showNumbers);
}

// The table has 31 entries because t 30 is valid as well as 0 to 29.
TEST(ChainBonusDisplayTest, PulseSteps) {
    const int frames[] = {0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 5, 5, 5, 5, 4, 4, 4, 4, 3, 3, 2, 2, 1, 1, 0, 0, 0, 0, 0};
    for (int t = 0; t <= 30; ++t) EXPECT_EQ(ChainBonusDisplay::PulseFrame(t), frames[t]) << t;
    EXPECT_EQ(ChainBonusDisplay::PulseFrame(45), ChainBonusDisplay::PulseFrame(30));  // capped
    // 23 lies just before the shrink, which starts after 24; 27 gives 0.75. The end gets a
    // tolerance because rounding leaves it slightly off 0.
    EXPECT_DOUBLE_EQ(ChainBonusDisplay::PulseScale(23), 1.0);
    EXPECT_DOUBLE_EQ(ChainBonusDisplay::PulseScale(27), 1.0 - std::pow((0.9 - 0.8) / 0.2, 2));
    EXPECT_NEAR(ChainBonusDisplay::PulseScale(30), 0.0, 1e-12);
}

TEST(ChainBonusDisplayTest, StarsStartTenUpdatesApart) {
    RecordingChain chain;
    chain.chainLength = 3;
    chain.AddCell(0, 0);
    chain.AddCell(0, 1);
    for (int i = 0; i < 12; ++i) chain.Update();  // counter 12: cell 0 at t 11, cell 1 at t 1
    // The twelfth update worked with the counter at 11 and raised it to 12 afterwards, hence t 11
    // and t 1.
    EXPECT_EQ(chain.Cells()[0].frame, ChainBonusDisplay::PulseFrame(11));
    EXPECT_EQ(chain.Cells()[1].frame, ChainBonusDisplay::PulseFrame(1));
}

TEST(ChainBonusDisplayTest, SavedFormRoundTripsAndIsChecked) {
    RecordingChain chain;
    chain.chainLength = 5;
    chain.showNumbers = true;
    for (int i = 0; i < 4; ++i) chain.AddCell(i, 2);
    // 37 of 70 updates: the last star started at 30 and the pulse still runs, so the cells differ
    // in tile and both flags are set.
    for (int i = 0; i < 37; ++i) chain.Update();
    const std::vector<std::uint8_t> saved = Save(chain);
    // 4 + 96 + 12 = 112 bytes, with the tail at 100. The single bytes checked below are the low
    // bytes of little-endian values.
    ASSERT_EQ(saved.size(), 4 + 4 * ChainBonusDisplay::kCellSize + ChainBonusDisplay::kTailSize);
    EXPECT_EQ(saved[0], 4);
    const std::size_t tail = 4 + 4 * ChainBonusDisplay::kCellSize;
    EXPECT_EQ(saved[tail], 5);
    EXPECT_EQ(saved[tail + 4], 37);
    EXPECT_EQ(saved[tail + 8], 1);
    EXPECT_EQ(saved[tail + 9], 1);
    RecordingChain copy;
    ASSERT_TRUE(Load(copy, saved)) << Pieces::LoadFailure();
    EXPECT_EQ(Save(copy), saved);
    for (std::size_t n = 0; n < saved.size(); ++n) {
        RecordingChain cut;
        EXPECT_FALSE(Load(cut, std::vector<std::uint8_t>(saved.begin(), saved.begin() + static_cast<long>(n)))) << n;
    }
    // A huge cell count is refused before anything is read.
    std::vector<std::uint8_t> huge = saved;
    // Makes the count 0x7F000004, still positive, so the upper limit has to refuse it.
    huge[3] = 0x7F;
    RecordingChain bad;
    EXPECT_FALSE(Load(bad, huge));
    for (std::size_t i = 0; i < saved.size(); ++i) {
        std::vector<std::uint8_t> damaged = saved;
        damaged[i] ^= 0x5A;
        RecordingChain one;
        // Some damage is refused: counter 37 becomes 127, above 70. Other damage loads but is
        // normalised, as a flag of 0x5B is saved again as 1, so the second save is compared with
        // the first one and not with the damaged bytes.
        if (!Load(one, damaged)) continue;
        const std::vector<std::uint8_t> again = Save(one);
        RecordingChain two;
        ASSERT_TRUE(Load(two, again)) << i;
        EXPECT_EQ(Save(two), again) << i;
    }
}

}  // namespace
