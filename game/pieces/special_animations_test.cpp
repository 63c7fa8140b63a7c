// Every frame of the miner's, the dying miner's, the clock's and the glorp
// mass's animations names a tile that its strip has, as the content
// manifest generates it.

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/sprites/frame_animation.h"
#include "game/pieces/clock_bonus.h"
#include "game/pieces/glorp_mass.h"
#include "game/pieces/miner.h"
#include "game/pieces/testing/manifest_tiles.h"

namespace {

using pieces_testing::ManifestTileCounts;
using pieces_testing::PathKey;

// Parses each spec's frame list and compares the largest index with the strip's tile count. The
// comparison is strict because a strip of 8 tiles offers indices 0 to 7. A failed ASSERT returns
// from this helper alone: the remaining specs of that list go unchecked, while the test body
// carries on with its next call.
void CheckFits(const std::vector<RockonAnimationSpec>& specs) {
    for (const RockonAnimationSpec& s : specs) {
        const auto it = ManifestTileCounts().find(PathKey(s.strip));
        ASSERT_NE(it, ManifestTileCounts().end()) << s.strip << " is not in the content manifest";
        std::int32_t frames[KrFrameAnimation::kMaxFrames];
        const int count = KrFrameAnimation::ParseFrameList(s.frames, frames);
        // Must come before the maximum is taken, since max_element on an empty range returns the
        // end pointer, which must not be dereferenced.
        ASSERT_GT(count, 0) << s.name;
        EXPECT_LT(*std::max_element(frames, frames + count), it->second) << s.name << " on " << s.strip;
        KrPoint offsets[KrFrameAnimation::kMaxOffsets];
        const int offsetCount = KrFrameAnimation::ParseOffsetList(s.offsets, offsets);
        // One offset can serve a whole animation; with two or more, the list has to pair up with
        // the frames one to one.
        EXPECT_TRUE(offsetCount <= 1 || offsetCount == count) << s.name << ": " << offsetCount << " offsets";
    }
}

TEST(SpecialAnimations, FitTheirStrips) {
    CheckFits(Miner::Animations());
    CheckFits(Miner::BlastAnimations());
    CheckFits(DyingMiner::Animations());
    CheckFits(ClockBonus::Animations());
    // The highest frame named here is 8, so the strip needs at least nine tiles.
    CheckFits({{"idle", "sprites/special/glorpmass_tuzzle.png", "1-8;8-2", "(0,0)", 16}});
    EXPECT_EQ(ManifestTileCounts().at(PathKey(ClockBonus::kClockStrip)), ClockBonus::kClockTiles);
    EXPECT_EQ(ManifestTileCounts().at(PathKey(ClockBonus::kBreakingStrip)), ClockBonus::kBreakingTiles);
    for (const char* file : {Specials::kExplodingPicture, Specials::kColorblastPicture, Specials::kBlastFlashPicture,
                             ClockBonus::kHandPicture})
        EXPECT_EQ(ManifestTileCounts().count(PathKey(file)), 1u) << file;
    for (const char* file : ClockBonus::kPiecePictures) EXPECT_EQ(ManifestTileCounts().count(PathKey(file)), 1u) << file;
}

}  // namespace
