// The HUD displays drawn over the real content on the game harness.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "game/app/overlays.h"
#include "game/screen/game_timer.h"
#include "game/screen/hud_text.h"
#include "game/screen/score_counter.h"
#include "game/testing/game_harness.h"

namespace {

using game_testing::GameTest;

class HudDrawTest : public GameTest {};

// Pixels that differ between two frames inside a rectangle.
int Changed(const game_testing::Frame& a, const game_testing::Frame& b, int left, int top, int right, int bottom) {
    // The right and bottom edges are not included, so a rectangle from 20 to 20 + w covers exactly
    // w columns.
    int n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) n += a.At(x, y) != b.At(x, y);
    return n;
}

// Shows the three displays one after another over the same scene. Each is hidden before the next
// appears, because they are all compared with the one frame taken before any of them was shown.
TEST_F(HudDrawTest, ScorePanelDigitsTimerAndPlateLandWhereTheyBelong) {
    Overlays& bank = App().m_Overlays;
    ASSERT_TRUE(bank.Cauldra.Normal.Scoreboard.HasImage());
    ASSERT_TRUE(bank.Timer.FrenzyClock.HasImage());
    const game_testing::Frame before = Game().DrawFrame();

    ScoreDisplay score;
    score.CopyAttributes(bank.Cauldra.Normal.Scoreboard);
    score.SetLayer(1);
    score.SetPos(20, 480);
    score.Show();
    const game_testing::Frame zero = Game().DrawFrame();
    // The figure is set directly, so the next frame shows it without any update that would count
    // up to it.
    score.shown = 1234567;
    const game_testing::Frame digits = Game().DrawFrame();
    const int w = bank.Cauldra.Normal.Scoreboard.GetImageWidth();
    const int h = bank.Cauldra.Normal.Scoreboard.GetImageHeight();
    // A quarter of the panel's area has to change, which leaves room for transparent parts and for
    // pixels that match the background.
    EXPECT_GT(Changed(before, zero, 20, 480, 20 + w, 480 + h), w * h / 4) << "the panel";
    EXPECT_GT(Changed(zero, digits, 20 + 11, 480 + 24, 20 + 130, 480 + 50), 20) << "the digits on the panel";
    // The checked area stops at y 470, ten rows above the panel's top.
    EXPECT_EQ(Changed(zero, digits, 0, 0, 800, 470), 0) << "nothing above it";
    score.Hide();

    GlorpTimer timer;
    timer.SetLayer(1);
    timer.Init(7500);
    // 6500 of 7500 have gone, about 87 %, which is past the 80 % at which the lamp is expected. No
    // update runs here, so the clock's height is worked out by hand to match.
    timer.remaining = 1000;
    timer.clockY = GlorpTimer::ClockY(1000, 7500);
    timer.Show();
    const game_testing::Frame clock = Game().DrawFrame();
    const int cw = bank.Timer.FrenzyClock.GetImageWidth();
    const int dial = timer.clockY + bank.Timer.FrenzyClock.GetImageHeight() / 2;  // bells stand above it
    EXPECT_GT(Changed(before, clock, 656, dial, 656 + cw, dial + 20), cw) << "the clock face";
    EXPECT_GT(Changed(before, clock, 710, 420, 716, 426), 0) << "the lamp past 80 %";
    EXPECT_EQ(Changed(before, clock, 0, 0, 600, 600), 0);
    timer.Hide();

    TuzzleTextDisplay plate;
    plate.SetLayer(1);
    plate.SetPlate(5, bank.Cauldra.Normal.TopbarLeft.GetImageWidth(), bank.Cauldra.Normal.TopbarCenter.GetImageWidth(),
                   bank.Cauldra.Normal.TopbarRight.GetImageWidth());
    plate.Show();
    const game_testing::Frame empty = Game().DrawFrame();
    plate.SetText("LEVEL 7");
    const game_testing::Frame titled = Game().DrawFrame();
    const int half = plate.plateWidth / 2;
    EXPECT_GT(Changed(before, empty, 422 - half, 13, 422 + half, 20), half) << "the plate";
    // The extra column allows for half being rounded down when the plate's width is odd.
    EXPECT_EQ(Changed(before, empty, 0, 0, 422 - half - 1, 600), 0);
    EXPECT_GT(Changed(empty, titled, 422 - 60, 20, 422 + 60, 50), 10) << "the title centred on 422";
    plate.Hide();
}

// The columns of a frame's rectangle where it differs from another, as runs
// of neighbouring columns: (first, last) each.
std::vector<std::pair<int, int>> ChangedColumnRuns(const game_testing::Frame& a, const game_testing::Frame& b, int left,
                                                   int top, int right, int bottom) {
    // A column counts as changed at its first differing pixel. It extends the last run if that
    // ended in the column just before, and otherwise opens a new one: columns 3, 4, 5 and 9 give
    // (3, 5) and (9, 9). Equal frames give no runs.
    std::vector<std::pair<int, int>> runs;
    for (int x = left; x < right; ++x) {
        bool changed = false;
        for (int y = top; y < bottom && !changed; ++y) changed = a.At(x, y) != b.At(x, y);
        if (!changed) continue;
        if (!runs.empty() && runs.back().second == x - 1)
            runs.back().second = x;
        else
            runs.push_back({x, x});
    }
    return runs;
}

TEST_F(HudDrawTest, ScoreDigitsStandEvenlyInTheirPlacesWhateverTheFigures) {
    Overlays& bank = App().m_Overlays;
    ASSERT_TRUE(bank.Cauldra.Normal.Scoreboard.HasImage());
    ScoreDisplay score;
    score.CopyAttributes(bank.Cauldra.Normal.Scoreboard);
    score.SetLayer(1);
    score.SetPos(20, 440);
    score.Show();
    const game_testing::Frame zero = Game().DrawFrame();
    const int w = bank.Cauldra.Normal.Scoreboard.GetImageWidth();
    const int h = bank.Cauldra.Normal.Scoreboard.GetImageHeight();
    // The panel's seven places lie this far apart (a comma between the first
    // and second and between the fourth and fifth).
    const std::vector<int> steps = {19, 15, 15, 19, 15, 15};
    // Ones stand beside other figures here and also alone, so a layout that advanced by each
    // figure's own width would miss the fixed steps wherever widths differ.
    for (const std::int32_t value : {4851523, 1818181, 1111111, 7414147}) {
        score.shown = value;
        const game_testing::Frame digits = Game().DrawFrame();
        std::vector<std::pair<int, int>> runs = ChangedColumnRuns(zero, digits, 20, 440, 20 + w, 440 + h);
        // Seven figures and two commas, none touching its neighbour.
        std::string columns;
        for (const auto& [first, last] : runs) columns += " " + std::to_string(first) + ".." + std::to_string(last);
        // This has to stop the test, since the lines below index runs up to 8.
        ASSERT_EQ(runs.size(), 9u) << value << ": the figures and commas run into each other:" << columns;
        std::vector<double> middles;
        // A value such as 4,851,523 gives nine runs from left to right, of which 1 and 5 are the
        // commas. Dividing by 2.0 keeps half pixels in the middles.
        for (std::size_t i : {0u, 2u, 3u, 4u, 6u, 7u, 8u}) middles.push_back((runs[i].first + runs[i].second) / 2.0);
        // Seven middles give six gaps, one for each step. The two steps of 19 are the gaps that
        // hold a comma, and one pixel of rounding is allowed.
        for (std::size_t i = 0; i + 1 < middles.size(); ++i)
            EXPECT_NEAR(middles[i + 1] - middles[i], steps[i], 1.0)
                << value << ": figure " << i + 1 << " and the next are not their places' distance apart";
    }
    score.Hide();
}

}  // namespace
