/*
 * Steps a logo one update at a time and checks its stages, curves, sounds and drawn pieces against
 * known update numbers. WatchedLogo counts the updates and records sounds instead of playing them,
 * while the fixture gives the pieces solid pictures and draws into a recording image. Reset does
 * not set the watcher's count back and StepTo only moves forward, so the numbers within a test
 * must rise.
 */
#include "game/frontend/animated_logo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/overlays/testing/overlay_fixture.h"
#include "framework/graphics/graphics.h"
#include "framework/graphics/testing/recording_image.h"
#include "game/testing/game_harness.h"

namespace {

using engine_testing::OverlayTest;

// Records which step sounds play, and in which update.
class WatchedLogo : public AnimatedLogo {
public:
    std::vector<std::pair<int, Sound>> played;
    int update = 0;

    void Step() {
        // Counted before Update runs, so a sound played during the twentieth step is recorded
        // under 20.
        ++update;
        Update();
    }

protected:
    void PlaySound(Sound which) override { played.emplace_back(update, which); }
};

class AnimatedLogoTest : private game_testing::WithoutSharedGame, public OverlayTest {
protected:
    AnimatedLogoTest() : g(&screen) {
        // A position away from the origin makes a coordinate that ignores the logo's own position
        // show up.
        logo.SetPos(198, 57);
        // Pieces of distinct sizes, so that centring shows in the positions.
        SetSolid(logo.PieceOverlay(AnimatedLogo::kTitleWord), 140, 56, 0xFF00FF00);
        SetSolid(logo.PieceOverlay(AnimatedLogo::kGlorpWord), 260, 90, 0xFF00FF00);
        SetSolid(logo.PieceOverlay(AnimatedLogo::kCauldraWord), 300, 80, 0xFF00FF00);
        SetSolid(logo.PieceOverlay(AnimatedLogo::kEmblem), 100, 100, 0xFF00FF00);
        SetSolid(logo.PieceOverlay(AnimatedLogo::kRing), 160, 60, 0xFF00FF00);
    }

    void StepTo(int update) {
        while (logo.update < update) logo.Step();
    }

    std::vector<std::string> DrawLog() {
        // Clearing first keeps the log to one frame, so its size is the number of pieces drawn.
        screen.Clear();
        logo.Draw(g);
        return screen.Log();
    }

    // Must stay declared above g, which is built from its address; members are initialized in this
    // order.
    Pyxa::testing::RecordingImage screen{800, 600};
    Pyxa::Graphics g;
    WatchedLogo logo;
};

TEST_F(AnimatedLogoTest, IdleLogoNeitherMovesNorDraws) {
    // More updates than the 194 a started logo needs to finish.
    for (int i = 0; i < 300; ++i) logo.Step();
    EXPECT_EQ(logo.Stage(), 0);
    EXPECT_EQ(logo.State().counter, 0);
    EXPECT_FALSE(logo.IsFinished());
    EXPECT_TRUE(logo.played.empty());
    EXPECT_TRUE(DrawLog().empty());
}

TEST_F(AnimatedLogoTest, StagesFollowTheTimeline) {
    logo.Reset();
    EXPECT_EQ(logo.Stage(), 1);
    EXPECT_EQ(logo.State().length, 20);
    // The update at which each stage begins.
    const std::vector<std::pair<int, int>> starts = {{20, 2}, {40, 3}, {60, 4}, {80, 5},
                                                     {95, 6}, {135, 7}, {155, 8}, {170, 10}};
    int previous = 1;
    // The starts are running sums of the stage lengths 20, 20, 20, 20, 15, 40, 20 and 15. Stopping
    // one update short and then taking a single step pins each change to its exact update.
    for (const auto& [update, stage] : starts) {
        StepTo(update - 1);
        EXPECT_EQ(logo.Stage(), previous) << "before update " << update;
        previous = stage;
        logo.Step();
        EXPECT_EQ(logo.Stage(), stage) << "at update " << update;
    }
    // Comparing the whole list also catches a sound that is repeated or out of order.
    EXPECT_EQ(logo.played, (std::vector<std::pair<int, AnimatedLogo::Sound>>{
                               {20, AnimatedLogo::kSoundTitleWord},
                               {60, AnimatedLogo::kSoundSecondWord},
                               {95, AnimatedLogo::kSoundGlorpWord},
                               {155, AnimatedLogo::kSoundCauldraWord}}));
}

TEST_F(AnimatedLogoTest, FinishesWhenTheEmblemComesToRestInUpdate194) {
    logo.Reset();
    StepTo(193);
    EXPECT_FALSE(logo.IsFinished());
    // The spin's first step, in update 135, leaves 59; 58 updates later one is left.
    EXPECT_EQ(logo.State().emblemCountdown, 1);
    logo.Step();
    EXPECT_TRUE(logo.IsFinished());
    const AnimatedLogo::Animation& a = logo.State();
    EXPECT_EQ(a.emblemCountdown, 0);
    EXPECT_EQ(a.emblemAngle, 0);
    EXPECT_EQ(a.emblemOpacity, 100);
    EXPECT_DOUBLE_EQ(a.emblemScale, 1.0);
    // Stage 10 began at update 170; its rings turned in updates 171..194.
    EXPECT_DOUBLE_EQ(a.ringAngleB, 24 * 30.0);
    EXPECT_DOUBLE_EQ(a.ringAngleA, -24 * 20.0);
    // Running on shows that the finished flag holds and that stage 10 is not left.
    StepTo(1000);
    EXPECT_TRUE(logo.IsFinished());
    EXPECT_EQ(logo.Stage(), 10);
}

TEST_F(AnimatedLogoTest, SlidesAndFadesFollowTheirCurves) {
    logo.Reset();
    StepTo(30);  // stage 2, counter 10: m = 0.125
    // 12.5 and 87.5 are both truncated, so offset and opacity add up to 99 here.
    EXPECT_EQ(logo.State().firstWordOffset, 12);
    EXPECT_EQ(logo.State().firstWordOpacity, 87);
    StepTo(40);
    EXPECT_EQ(logo.State().firstWordOffset, 0);
    EXPECT_EQ(logo.State().firstWordOpacity, 100);
    StepTo(115);  // stage 6, counter 20: t = 0.5
    EXPECT_EQ(logo.State().glorpWordOpacity, 25);
    EXPECT_NEAR(logo.State().glorpWordScaleX, 1.0 + 0.05 * std::sin(20.0 / 1.5), 1e-12);
    StepTo(135);  // the emblem's first spin step
    EXPECT_EQ(logo.State().emblemCountdown, 59);
    EXPECT_EQ(logo.State().emblemAngle, 359);  // 360 - 360 / 3600, truncated
    EXPECT_EQ(logo.State().emblemOpacity, 0);
    StepTo(170);
    EXPECT_DOUBLE_EQ(logo.State().cauldraWordScale, 1.0);
    EXPECT_EQ(logo.State().cauldraWordOpacity, 100);
}

TEST_F(AnimatedLogoTest, ResetReplaysTheWholeSequence) {
    logo.Reset();
    StepTo(400);
    ASSERT_TRUE(logo.IsFinished());
    logo.Reset();
    EXPECT_FALSE(logo.IsFinished());
    EXPECT_EQ(logo.Stage(), 1);
    EXPECT_EQ(logo.State().emblemOpacity, 0);
    EXPECT_EQ(logo.State().ringAngleA, 0.0);
    // Leaves only the second run's sounds to be counted below.
    logo.played.clear();
    // The second run starts at count 400, so its emblem rests at 594.
    StepTo(400 + 194);
    EXPECT_TRUE(logo.IsFinished());
    EXPECT_EQ(logo.played.size(), 4u);
}

TEST_F(AnimatedLogoTest, DrawsThePiecesReachedSoFar) {
    logo.Reset();
    StepTo(19);
    EXPECT_TRUE(DrawLog().empty()) << "stage 1 shows nothing";
    StepTo(40);
    EXPECT_EQ(DrawLog().size(), 1u);
    // The first word has slid home: (198 + 57, 57 + 7).
    EXPECT_EQ(logo.PieceOverlay(AnimatedLogo::kTitleWord).GetPos(), (KrPoint{255, 64}));
    StepTo(80);
    EXPECT_EQ(DrawLog().size(), 2u);
    // Both words use this overlay, so after a frame it holds the second word's place.
    EXPECT_EQ(logo.PieceOverlay(AnimatedLogo::kTitleWord).GetPos(), (KrPoint{198 + 204, 57}));
    StepTo(135);
    // The emblem is already spinning in update 135, but it is not drawn before stage 8.
    EXPECT_EQ(DrawLog().size(), 3u);
    EXPECT_EQ(logo.PieceOverlay(AnimatedLogo::kGlorpWord).GetPos(), (KrPoint{198 + 38, 57 + 60}));
    StepTo(300);
    // Two words, glorp, cauldra, emblem and three rings.
    EXPECT_EQ(DrawLog().size(), 8u);
    // The cauldra word has no horizontal offset, so its x is the logo's own.
    EXPECT_EQ(logo.PieceOverlay(AnimatedLogo::kCauldraWord).GetPos(), (KrPoint{198, 57 + 153}));
    EXPECT_EQ(logo.PieceOverlay(AnimatedLogo::kEmblem).GetCenter(), (KrPoint{198 + 322, 57 + 189}));
    EXPECT_EQ(logo.PieceOverlay(AnimatedLogo::kRing).GetCenter(), (KrPoint{198 + 322, 57 + 189}));
    // The last ring drawn turns by the negated angle A.
    EXPECT_EQ(logo.PieceOverlay(AnimatedLogo::kRing).GetAngle(), static_cast<int>(-logo.State().ringAngleA));
}

}  // namespace
