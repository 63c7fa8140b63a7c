/*
 * Checks the wipe's timeline, scales, sounds and input blocking by stepping Update a known number
 * of times. RecordingFader overrides the sound and state-switch steps, so no sounds or application
 * are needed, and it counts updates to tell when the switch came. The fixture gives the fader
 * blank pictures of known size, from which the slide and drip distances follow.
 */
#include "game/screen/glorp_fader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/random.h"

namespace {

// The wipe with its sounds and state switch recorded.
class RecordingFader : public GlorpFader {
public:
    std::vector<Sound> sounds;
    std::vector<int> switches;
    int switchedAtUpdate = -1;
    int updates = 0;

    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            // Counted before the call, so a switch made inside Update is recorded with the number
            // of the update that made it.
            ++updates;
            Update();
        }
    }

protected:
    void PlaySound(Sound which) override { sounds.push_back(which); }
    void SwitchToTarget(int state) override {
        switches.push_back(state);
        switchedAtUpdate = updates;
    }
};

// A fader whose drip picture is 40 x 100 (no files needed).
class GlorpFaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fixed seed gives the same drip positions and lengths on each run.
        platform::SeedRandom(7);
        fader.DripImage().CreateImage(40, 100);
        for (int i = 0; i < GlorpFader::kImageCount; ++i) fader.WipeImage(i).CreateImage(800, 600);
    }
    RecordingFader fader;
};

using S = GlorpFader::Sound;

TEST_F(GlorpFaderTest, CoversAndSwitchesAfter120UpdatesWithItsSounds) {
    fader.Start(3);
    EXPECT_EQ(fader.GetPhase(), GlorpFader::kGrow);
    EXPECT_EQ(fader.sounds, (std::vector<S>{S::kBlow}));
    // Four rounds of 10 grow and 20 wobble updates make 120; one short of that, the last picture
    // is still wobbling and nothing has been switched.
    fader.Step(119);
    EXPECT_TRUE(fader.switches.empty());
    EXPECT_EQ(fader.GetPhase(), GlorpFader::kWobble);
    EXPECT_EQ(fader.GetImageIndex(), 4);
    fader.Step();
    EXPECT_EQ(fader.switches, std::vector<int>{3});
    EXPECT_EQ(fader.switchedAtUpdate, 120);
    EXPECT_EQ(fader.GetPhase(), GlorpFader::kCovered);
    // blow, then (pop, blow) three times, then the last pop.
    EXPECT_EQ(fader.sounds, (std::vector<S>{S::kBlow, S::kPop, S::kBlow, S::kPop, S::kBlow, S::kPop, S::kBlow,
                                            S::kPop}));
    // Covered: it stays so, switching nothing more, until the drip.
    fader.Step(500);
    EXPECT_EQ(fader.GetPhase(), GlorpFader::kCovered);
    EXPECT_EQ(fader.switches.size(), 1u);
}

TEST_F(GlorpFaderTest, PhaseAndImageTimeline) {
    // (updates after Start, phase, image index) at the edges of each step.
    struct Row {
        int at;
        GlorpFader::Phase phase;
        int image;
    };
    const Row rows[] = {{1, GlorpFader::kGrow, 0},    {9, GlorpFader::kGrow, 0},     {10, GlorpFader::kWobble, 1},
                        {29, GlorpFader::kWobble, 1}, {30, GlorpFader::kGrow, 1},    {40, GlorpFader::kWobble, 2},
                        {70, GlorpFader::kWobble, 3}, {100, GlorpFader::kWobble, 4}, {119, GlorpFader::kWobble, 4},
                        {120, GlorpFader::kCovered, 4}};
    fader.Start(7);
    for (const Row& row : rows) {
        // Turns the row's absolute time into the steps still to run, for example 29 - 10 = 19, so
        // the rows must stay in ascending order.
        fader.Step(row.at - fader.updates);
        EXPECT_EQ(fader.GetPhase(), row.phase) << row.at;
        EXPECT_EQ(fader.GetImageIndex(), row.image) << row.at;
    }
}

TEST_F(GlorpFaderTest, ScalesOfGrowAndWobble) {
    fader.Start(3);
    fader.Step(9);
    EXPECT_DOUBLE_EQ(fader.GetScale(), 0.1 + 1.65 * 0.81);
    fader.Step();
    EXPECT_DOUBLE_EQ(fader.GetScale(), 1.0);  // snaps with the next picture
    fader.Step(5);                             // wobble of picture 1, t = 5
    EXPECT_DOUBLE_EQ(fader.GetScale(), 1.0 + 0.05 * std::sin(5.0));
    // 15 updates finish the 20 of the wobble and 5 more bring c to 0.5, whose square is the 0.25
    // below.
    fader.Step(15 + 5);  // picture 1 grows again, t = 5
    EXPECT_DOUBLE_EQ(fader.GetScale(), 1.0 + 0.75 * 0.25);
    // 5 updates finish this growth, 20 wobble picture 2, 10 grow it, and 3 lead into the wobble of
    // picture 3.
    fader.Step(5 + 20 + 10 + 3);  // picture 3 wobbles, t = 3
    EXPECT_EQ(fader.GetImageIndex(), 3);
    EXPECT_DOUBLE_EQ(fader.GetScale(), 1.1 + 0.05 * std::sin(3.0));
    // 17 updates end the wobble of picture 3, 10 grow it, and 4 fall into the last wobble, where
    // the scale is held still.
    fader.Step(17 + 10 + 4);  // picture 4 keeps scale 1
    EXPECT_EQ(fader.GetImageIndex(), 4);
    EXPECT_DOUBLE_EQ(fader.GetScale(), 1.0);
}

TEST_F(GlorpFaderTest, BlocksInputOnlyWhileGrowingOrWobbling) {
    EXPECT_FALSE(fader.BlocksInput());
    fader.Start(3);
    // The check comes before the step, so it covers the state right after Start up to the one
    // after update 119; the final step reaches cover.
    for (int i = 0; i < 120; ++i) {
        EXPECT_TRUE(fader.BlocksInput()) << i;
        fader.Step();
    }
    EXPECT_FALSE(fader.BlocksInput());  // covered
    fader.StartDrip();
    EXPECT_FALSE(fader.BlocksInput());  // sliding off
}

TEST_F(GlorpFaderTest, DripOutsideCoverDoesNothing) {
    fader.StartDrip();
    EXPECT_TRUE(fader.sounds.empty());
    EXPECT_TRUE(fader.IsIdle());
    fader.Start(3);
    // Update 50 lies in the wobble of picture 2, so this covers a refusal in mid-wipe as well as
    // the idle one above.
    fader.Step(50);
    fader.sounds.clear();
    fader.StartDrip();  // still growing
    EXPECT_TRUE(fader.sounds.empty());
    EXPECT_NE(fader.GetPhase(), GlorpFader::kSlideOff);
}

TEST_F(GlorpFaderTest, SlideOffWithDripsEndsBelowTheScreen) {
    fader.Start(3);
    fader.Step(120);
    fader.sounds.clear();
    fader.StartDrip();
    EXPECT_EQ(fader.GetPhase(), GlorpFader::kSlideOff);
    EXPECT_EQ(fader.sounds, std::vector<S>{S::kTrickle});
    // Adding 20, half the picture's width, turns the left edge back into the centre that was
    // picked. The length limits are 75 and 100 because the picture is 100 high.
    for (int i = 0; i < GlorpFader::kDripCount; ++i) {
        // One drip in each 133-pixel band, centred on its x; 75..100 % of the picture long.
        EXPECT_GE(fader.GetDripX(i) + 20, 133 * i) << i;
        EXPECT_LE(fader.GetDripX(i) + 20, 133 * i + 133) << i;
        EXPECT_GE(fader.GetDripLength(i), 75) << i;
        EXPECT_LE(fader.GetDripLength(i), 100) << i;
        EXPECT_EQ(fader.GetDripOffset(i), 0);
    }
    // 40 of 80 updates make c = 0.5: the cover has gone a quarter of its 700 pixels, 175, while
    // the drips, which move linearly, have risen by half their length.
    fader.Step(40);
    EXPECT_EQ(fader.GetCoverTop(), static_cast<int>(700 * 0.25));
    EXPECT_EQ(fader.GetDripOffset(0), static_cast<int>(-0.5 * fader.GetDripLength(0)));
    // 79 updates are still part of the slide; the 80th sets the final positions and goes idle in
    // the same call.
    fader.Step(39);
    EXPECT_EQ(fader.GetPhase(), GlorpFader::kSlideOff);
    fader.Step();
    EXPECT_TRUE(fader.IsIdle());
    EXPECT_EQ(fader.GetCoverTop(), 700);  // drip height + 600
    EXPECT_EQ(fader.GetDripOffset(5), -fader.GetDripLength(5));
    EXPECT_EQ(fader.switches.size(), 1u);
}

TEST_F(GlorpFaderTest, SecondStartRestartsFromTheFirstPicture) {
    fader.Start(3);
    fader.Step(75);
    EXPECT_EQ(fader.GetImageIndex(), 3);
    fader.Start(7);
    EXPECT_EQ(fader.GetImageIndex(), 0);
    EXPECT_EQ(fader.GetTick(), 0);
    // The count starts again so that switchedAtUpdate is measured from the second Start; the
    // abandoned target 3 must not show up among the switches.
    fader.updates = 0;
    fader.Step(120);
    EXPECT_EQ(fader.switches, std::vector<int>{7});
    EXPECT_EQ(fader.switchedAtUpdate, 120);
}

TEST_F(GlorpFaderTest, LoadImagesMovesToLayer3AndKeepsTimingWithoutFiles) {
    RecordingFader missing;
    // The timeline depends on update counts and not on picture sizes, so the switch still comes at
    // update 120.
    missing.LoadImages();  // no content here: placeholders
    EXPECT_EQ(missing.GetLayer(), 3);
    missing.Start(3);
    missing.Step(120);
    EXPECT_EQ(missing.switches, std::vector<int>{3});
}

}  // namespace
