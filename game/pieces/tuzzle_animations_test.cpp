// The tuzzle's animation tables: every frame index fits its strip as the
// generated content has it, and the follow-ups chain as the tables say.

#include "game/pieces/tuzzle_animations.h"

#include <gtest/gtest.h>

#include <string>

#include "game/app/overlays.h"
#include "game/pieces/testing/manifest_tiles.h"
#include "game/pieces/testing/tuzzle_fixture.h"

namespace {

using pieces_testing::ManifestTiles;
using pieces_testing::TuzzleTest;

// A tile of -1 is accepted besides the strip's own 0 to tiles - 1. The ASSERT leaves only this
// helper, so the calling test carries on with its next row.
void ExpectFits(const TuzzleAnimations::Row& row, int tiles, const std::string& strip) {
    std::int32_t frames[KrFrameAnimation::kMaxFrames];
    const int count = KrFrameAnimation::ParseFrameList(row.frames, frames);
    ASSERT_GT(count, 0) << row.name;
    for (int i = 0; i < count; ++i)
        EXPECT_TRUE(frames[i] >= -1 && frames[i] < tiles)
            << row.name << " frame " << i << " is tile " << frames[i] << " of " << strip << " (" << tiles << " tiles)";
}

TEST(TuzzleAnimationTables, EveryFrameFitsItsStripInTheContent) {
    for (const TuzzleAnimations::Row& row : TuzzleAnimations::BodyRows()) {
        if (row.strip != nullptr) {
            const int tiles = ManifestTiles(row.strip);
            ASSERT_GT(tiles, 0) << row.name << ": " << row.strip << " is not in the content";
            ExpectFits(row, tiles, row.strip);
            continue;
        }
        // Body-picture animations: the idle and drop of sizes 0..2 index the
        // 20-tile forms, the larger sizes' idles the single-tile ones, for every colour.
        const std::string name = row.name;
        // The size is read from the name's last character: TUZZ_DROP_S3 gives '3' - '1' = 2. A new
        // row without a strip must therefore end in a digit from 1 to 7, or the next check stops
        // the test.
        const int size = name.back() - '1';
        ASSERT_TRUE(size >= 0 && size < 7) << name;
        for (int colour = 0; colour < kTuzzleColours; ++colour) {
            // Body pictures are grouped by size, with the colours in sequence inside each group,
            // so size 2 and colour 3 give index 2 * kTuzzleColours + 3.
            const std::string member = "TuzzleBody[" + std::to_string(size * kTuzzleColours + colour) + "]";
            const int tiles = ManifestTiles(member);
            ASSERT_GT(tiles, 0) << member;
            ExpectFits(row, tiles, member);
        }
    }
    for (const TuzzleAnimations::Row& row : TuzzleAnimations::EyesRows()) {
        ASSERT_NE(row.strip, nullptr) << row.name;
        const int tiles = ManifestTiles(row.strip);
        ASSERT_GT(tiles, 0) << row.strip;
        ExpectFits(row, tiles, row.strip);
    }
}

TEST(TuzzleAnimationTables, ListsHoldEveryRowInOrderWithTheFollowUps) {
    const auto body = TuzzleAnimations::BodyList();
    const auto eyes = TuzzleAnimations::EyesList();
    ASSERT_EQ(body->Count(), static_cast<int>(TuzzleAnimations::BodyRows().size()));
    ASSERT_EQ(eyes->Count(), static_cast<int>(TuzzleAnimations::EyesRows().size()));
    // The fixed count and the two end names catch a row added, dropped or moved, which comparing
    // the list with its own table would miss.
    EXPECT_EQ(body->Count(), 40);
    EXPECT_EQ(body->At(0)->name, "TUZZ_ANIM_IDLE_S1");
    EXPECT_EQ(body->At(39)->name, "CA_RAINBOW_SPIKERETRACT");
    EXPECT_EQ(body->Find("TUZZ_ANIM_IDLE_S4")->delay, -1);
    // 43-55 is 13 frames and 1-43 is 43, giving 56 in all.
    EXPECT_EQ(body->Find("RED_HOPLOOK")->frameCount, 13 + 43);
    EXPECT_EQ(body->Find("BLUE_LOOK")->offsets[0], (KrPoint{-1, -3}));
    for (const TuzzleAnimations::Follow& f : TuzzleAnimations::BodyFollowUps())
        EXPECT_EQ(body->Find(f.animation)->nextName, f.next);
    EXPECT_EQ(body->Find("CA_WHITE_SLAM")->nextName, "");
}

class TuzzleAnimationTest : public TuzzleTest {};

// Size 3 plays the fourth idle row, whose single frame has delay -1; 500 updates must neither
// advance the frame nor replace the animation.
TEST_F(TuzzleAnimationTest, ASizeThreeTuzzleShowsTheOneIdleFrameForever) {
    Tuzzle& t = PutTuzzle(0, 5, kRed, 3);
    for (int i = 0; i < 500; ++i) {
        t.Update();
        ASSERT_TRUE(t.Body().IsPlaying("TUZZ_ANIM_IDLE_S4"));
        ASSERT_EQ(t.Body().frame, 0);
    }
}

// Runs the tuzzle until its body plays something other than name; the names seen in order.
std::vector<std::string> Sequence(Tuzzle& t, int maxTicks) {
    std::vector<std::string> seen;
    for (int i = 0; i < maxTicks; ++i) {
        // A body with nothing playing is recorded as an empty name, so a gap between two
        // animations would appear in the result and fail the comparison.
        const std::string now = t.Body().current ? t.Body().current->name : "";
        if (seen.empty() || seen.back() != now) seen.push_back(now);
        // The idle's name is stored before the loop ends, so a completed run finishes with it. If
        // no idle arrives, maxTicks ends the loop.
        if (now.rfind("TUZZ_ANIM_IDLE", 0) == 0) break;
        t.Update();
    }
    return seen;
}

// Antics are switched off so that no random one can enter the sequence. The limit of 2000 ticks is
// generous: WHITE_POP_SLAM takes 19 frames of 4 ticks and CA_WHITE_SLAM 46 of 4, about 260 ticks
// together.
TEST_F(TuzzleAnimationTest, FollowUpsPlayWithoutTheIdleBetween) {
    Tuzzle& t = PutTuzzle(0, 5, kWhite, 0);
    t.Data().anticsEnabled = false;
    t.Body().SetAnimation("WHITE_POP_SLAM", false);
    EXPECT_EQ(Sequence(t, 2000), (std::vector<std::string>{"WHITE_POP_SLAM", "CA_WHITE_SLAM", "TUZZ_ANIM_IDLE_S1"}));

    Tuzzle& r = PutTuzzle(1, 5, kRainbow, 0);
    r.Data().anticsEnabled = false;
    r.Body().SetAnimation("RAINBOW_SPIKE_WAVE", false);
    EXPECT_EQ(Sequence(r, 2000), (std::vector<std::string>{"RAINBOW_SPIKE_WAVE", "CA_RAINBOW_SPIKE",
                                                            "CA_RAINBOW_SPIKERETRACT", "TUZZ_ANIM_IDLE_S1"}));
}

}  // namespace
