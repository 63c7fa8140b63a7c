/*
 * Drives a guide through its phases with pictures of known size, so that positions, scales and
 * update counts can be checked as exact numbers. The fixture fills the bank, replaces the button
 * suspender with one that records its calls, and only then lets the guide take its pictures. The
 * tests step the guide by hand through Animate, either a fixed number of times or with RunPhase
 * until the phase changes.
 */
#include "game/screen/factory_guide.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/screen/testing/screen_fixture.h"

namespace {

class FactoryGuideTest : public screen_testing::ScreenTest {
protected:
    FactoryGuideTest() {
        // Three tiles side by side make the figure 200 by 200, the size behind the positions
        // expected below.
        Tiles(bank->Guide.Miner, 600, 200, 1, 3);
        Tiles(bank->Guide.BtnOk, 60, 90, 3, 1);
        Picture(bank->Guide.TalkBalloon, 300, 262);
        for (auto& text : bank->Guide.BalloonText) Picture(text, 200, 40);
        for (auto& text : bank->Guide.BalloonTextPage4) Picture(text, 220, 60);
        FactoryGuide::SetButtonSuspender([this](bool resume) { suspends.push_back(resume); });
        guide.SetBackground();
    }
    // The suspender is static and outlives the test, while the lambda holds this fixture's
    // address, so it has to be taken out again.
    ~FactoryGuideTest() override { FactoryGuide::SetButtonSuspender(nullptr); }

    // Animates until the phase changes; the number of updates it took.
    int RunPhase() {
        const int phase = guide.phase;
        int n = 0;
        // The limit of 1000 turns a phase that never ends into a wrong count instead of a hang.
        while (guide.phase == phase && n < 1000) {
            guide.Animate();
            ++n;
        }
        return n;
    }

    FactoryGuide guide;
    std::vector<bool> suspends;
};

TEST_F(FactoryGuideTest, PagesRebuildTheBalloonOnlyWhenTheyChange) {
    EXPECT_EQ(guide.page, -1);
    guide.SetPage(2, false, false);
    EXPECT_EQ(guide.balloonBuilds, 1);
    EXPECT_EQ(guide.balloon.GetImageWidth(), 300);
    EXPECT_NE(guide.balloon.GetImage(), bank->Guide.TalkBalloon.GetImage()) << "its own copy, drawn into";
    guide.SetPage(2, true, false);
    EXPECT_EQ(guide.balloonBuilds, 1) << "the same page only stores the pose";
    EXPECT_TRUE(guide.pose1);
    const Pyxa::DDImage* image = guide.balloon.GetImage();
    // Page 99 has no text, so its number is stored and the picture of page 2 stays.
    guide.SetPage(99, false, true);
    EXPECT_EQ(guide.page, 99);
    EXPECT_EQ(guide.balloonBuilds, 1);
    EXPECT_EQ(guide.balloon.GetImage(), image) << "an unknown page keeps the balloon";
    guide.SetPage(405, false, false);
    EXPECT_EQ(guide.balloonBuilds, 2);
    for (int page : {0, 6, 400, 411}) EXPECT_TRUE(FactoryGuide::IsKnownPage(page)) << page;
    for (int page : {-1, 7, 399, 412}) EXPECT_FALSE(FactoryGuide::IsKnownPage(page)) << page;
}

TEST_F(FactoryGuideTest, ACycleSlidesInRisesZoomsWaitsAndSlidesOut) {
    guide.SetPage(1, false, true);
    guide.Show();
    // One false: Show has suspended the other buttons and nothing has resumed them yet.
    EXPECT_EQ(suspends, (std::vector<bool>{false}));
    EXPECT_EQ(guide.GetCurrentTile(), 2);
    EXPECT_EQ(guide.phase, FactoryGuide::kSlideIn);
    EXPECT_EQ(guide.GetX(), -200);
    EXPECT_EQ(guide.button.GetX(), 527);
    EXPECT_EQ(guide.button.GetY(), 262);
    EXPECT_FALSE(guide.balloon.IsEnabled());

    // One more than the 30 steps, because the step n = 0 takes an update as well.
    EXPECT_EQ(RunPhase(), 31);
    EXPECT_EQ(guide.phase, FactoryGuide::kPause);
    // Half the figure's width is in view: 200 / 2 - 200 = -100, and 600 + 20 - 200 = 420 for y.
    EXPECT_EQ(guide.GetX(), -100);
    EXPECT_EQ(guide.GetY(), 420);
    EXPECT_EQ(RunPhase(), 11);
    EXPECT_EQ(guide.phase, FactoryGuide::kRise);
    EXPECT_EQ(RunPhase(), 31);
    EXPECT_EQ(guide.phase, FactoryGuide::kZoom);
    EXPECT_EQ(guide.GetX(), 0);
    EXPECT_EQ(guide.GetY(), 400);
    EXPECT_TRUE(guide.balloon.IsEnabled());
    EXPECT_FALSE(guide.button.IsShown());
    EXPECT_EQ(RunPhase(), 26);
    EXPECT_EQ(guide.phase, FactoryGuide::kIdle);
    // The 300 by 262 balloon centred on (380, 225): 380 - 150 = 230 and 225 - 131 = 94.
    EXPECT_EQ(guide.balloonRect, (KrRect{230, 94, 530, 356}));
    EXPECT_TRUE(guide.button.IsShown()) << "the OK button waits for the player";
    EXPECT_EQ(guide.button.GetLayer(), guide.GetLayer());
    // Idle updates must change nothing, however long the player waits.
    for (int i = 0; i < 50; ++i) guide.Animate();
    EXPECT_EQ(guide.phase, FactoryGuide::kIdle);

    guide.Close();
    EXPECT_FALSE(guide.button.IsShown());
    EXPECT_EQ(RunPhase(), 41);
    EXPECT_FALSE(guide.IsShown());
    // The last slide-out step, n = 40, scales the balloon to 1 - 0.8 * 0.8 = 0.36, so this accepts
    // a balloon that is either off or shrunken.
    EXPECT_FALSE(guide.balloon.IsEnabled() && guide.balloon.GetScaleX() > 0.5);
    EXPECT_EQ(suspends, (std::vector<bool>{false, true})) << "the other buttons work again";
}

TEST_F(FactoryGuideTest, ClosingDuringTheZoomStillSlidesOutAndHides) {
    guide.SetPage(0, false, false);
    guide.Show();
    EXPECT_EQ(guide.GetCurrentTile(), 1);
    // Slide-in, pause and rise in full, then five updates into the zoom, before the OK button has
    // been activated.
    for (int i = 0; i < 31 + 11 + 31 + 5; ++i) guide.Animate();
    ASSERT_EQ(guide.phase, FactoryGuide::kZoom);
    guide.Close();
    EXPECT_EQ(guide.phase, FactoryGuide::kSlideOut);
    EXPECT_EQ(RunPhase(), 41);
    EXPECT_EQ(guide.phase, FactoryGuide::kIdle);
    EXPECT_FALSE(guide.IsShown());
    EXPECT_FALSE(guide.button.IsShown());
    EXPECT_EQ(suspends, (std::vector<bool>{false, true}));
}

TEST_F(FactoryGuideTest, HideWithoutShowResumesNothing) {
    guide.Hide();
    guide.Hide();
    // Without a Show there is no suspension to undo, so the suspender must not be called.
    EXPECT_TRUE(suspends.empty());
    guide.Show();
    guide.Hide();
    guide.Hide();
    EXPECT_EQ(suspends, (std::vector<bool>{false, true}));
}

TEST_F(FactoryGuideTest, BalloonZoomScales) {
    guide.SetPage(3, true, false);
    guide.Show();
    EXPECT_EQ(guide.GetCurrentTile(), 0);
    // Stops right after the rise, where the scales are those set on entering the zoom; the step n
    // = 0 then computes the same values.
    for (int i = 0; i < 31 + 11 + 31; ++i) guide.Animate();
    EXPECT_NEAR(guide.balloon.GetScaleX(), 0.95, 1e-9);
    guide.Animate();  // n = 0
    EXPECT_NEAR(guide.balloon.GetScaleY(), 0.9, 1e-9);
    for (int i = 0; i < 5; ++i) guide.Animate();  // n = 5
    EXPECT_NEAR(guide.balloon.GetScaleY(), 0.9 + 0.1 * 0.25, 1e-9);
    // At n = 5, t = 5 / 25 = 0.2, so the width has grown by 0.15 * (2 * 0.2)^2 = 0.15 * 0.16.
    EXPECT_NEAR(guide.balloon.GetScaleX(), 0.95 + 0.15 * 0.16, 1e-9);
}

}  // namespace
