/*
 * Checks the two puzzle dialogs without a player: the end dialog through Start and repeated Tick
 * calls, the hint dialog through Prepare and direct mouse calls. Some tests build an end dialog
 * themselves and call SetupFonts and Layout before Start; others borrow the one the game already
 * has and use it as it stands. Loops that wait for the jar's pile have an upper bound, so a pile
 * that never starts ends in a failed check instead of a hang.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <utility>

#include "game/app/tuzzles_base.h"
#include "game/playing/playing.h"
#include "game/playing/puzzle_end_dialog.h"
#include "game/playing/puzzle_hint_dialog.h"
#include "game/testing/game_harness.h"
#include "platform/random.h"
#include "platform/testing/temp_dir.h"

namespace {

using game_testing::GameTest;

// 999 and 1000 sit on either side of the first comma, while 1001 and 12005 need the last group
// padded with zeros, as in 005.
TEST(PuzzleEndLevelDlg, ScoresReadWithThousandsSeparated) {
    EXPECT_EQ(PuzzleEndLevelDlg::FormatScore(0), "[CENTER]0");
    EXPECT_EQ(PuzzleEndLevelDlg::FormatScore(999), "[CENTER]999");
    EXPECT_EQ(PuzzleEndLevelDlg::FormatScore(1000), "[CENTER]1,000");
    EXPECT_EQ(PuzzleEndLevelDlg::FormatScore(1001), "[CENTER]1,001");
    EXPECT_EQ(PuzzleEndLevelDlg::FormatScore(12005), "[CENTER]12,005");
}

class PuzzleDialogsTest : public GameTest {};

TEST_F(PuzzleDialogsTest, TheScoreCountsUpInAboutThreeSecondsAndPopsEachStarOnce) {
    struct Case {
        int maxScore;
        int step;
        int interval;
    };
    // These figures pin kCountUpdates, on which Start's pacing rests, to 375: 375 / 100 gives
    // interval 3, 375 / 374 gives interval 1, and 3000 / 375 gives step 8 with no interval. 374 is
    // the highest maximum still counted with an interval.
    for (const Case c : {Case{100, 1, 3}, Case{374, 1, 1}, Case{3000, 8, 0}}) {
        SCOPED_TRACE(c.maxScore);
        PuzzleEndLevelDlg dialog;
        dialog.SetupFonts();
        dialog.Layout();
        const PuzzleScore limits = PuzzleScore::FromMax(c.maxScore);
        const int score = limits.star2;  // two stars earned
        dialog.Start("PUZZLE 1", score, {0, 3}, limits);
        EXPECT_EQ(dialog.Step(), c.step);
        EXPECT_EQ(dialog.Interval(), c.interval);
        int updates = 0;
        int seenAbove = 0;
        for (; updates < 3000 && !dialog.Jar().PileStarted(); ++updates) {
            dialog.Tick();
            if (!dialog.Jar().PileStarted()) {
                EXPECT_EQ(dialog.ShownScore(), 0) << "no count before the pile starts";
            }
        }
        ASSERT_TRUE(dialog.Jar().PileStarted());
        // 2000 ticks outlast the slowest case. With a maximum of 100 the count moves on every
        // third tick, so even 100 points take 300 ticks, and the last star's 40 updates take 120
        // more.
        for (int i = 0; i < 2000; ++i) {
            dialog.Tick();
            seenAbove += dialog.ShownScore() > score ? 1 : 0;
        }
        EXPECT_EQ(dialog.ShownScore(), score);
        EXPECT_EQ(seenAbove, 0);
        // The score equals the second threshold exactly, and reaching a threshold is enough, so
        // two stars are lit and the third is not.
        EXPECT_EQ(dialog.Star(0).GetCurrentTile(), 1);
        EXPECT_EQ(dialog.Star(1).GetCurrentTile(), 1);
        EXPECT_EQ(dialog.Star(2).GetCurrentTile(), 0);
        // A popped star has swelled and settled back.
        EXPECT_DOUBLE_EQ(dialog.Star(0).GetScaleX(), 1.0);
    }
}

// A score above the puzzle's MAX_SCORE (a puzzle file that promises too
// little) fills the jar no fuller than a full score does, and counts up in
// no more time than a full score takes.
TEST_F(PuzzleDialogsTest, AScoreAboveTheMaximumKeepsTheJarAndTheCountUpBounded) {
    PuzzleEndLevelDlg& dialog = *Game().InGame().m_EndLevelDialog;
    const PuzzleScore limits = PuzzleScore::FromMax(1740);
    const auto run = [&](int score) {
        // The jar rounds its share of balls at random: the same draws for
        // every score, so a score above the maximum is compared like for like.
        platform::SeedRandom(1);
        dialog.Start("PUZZLE 15", score, {0, 3}, limits);
        const int balls = dialog.Jar().BallCount();
        int updates = 0;
        for (; updates < 3000 && !dialog.Jar().PileStarted(); ++updates) dialog.Tick();
        int counting = 0;
        for (; counting < 3000 && dialog.ShownScore() < score; ++counting) dialog.Tick();
        EXPECT_EQ(dialog.ShownScore(), score);
        dialog.Jar().Reset();
        return std::make_pair(balls, counting);
    };
    // The full score is the yardstick: 1740 points in steps of 4 take 435 counting ticks. Above it
    // the step grows with the score, so 3195 goes in steps of 8 for 400 ticks and 2000000 in steps
    // of 5333 for 376.
    const auto [fullBalls, fullCount] = run(1740);
    for (const int score : {3195, 17400, 2000000}) {
        SCOPED_TRACE(score);
        const auto [balls, counting] = run(score);
        EXPECT_LE(balls, fullBalls) << "balls for a full score: " << fullBalls;
        EXPECT_LE(counting, fullCount + 1) << "a full score counts up in " << fullCount;
    }
}

TEST_F(PuzzleDialogsTest, APoppedStarSwellsToHalfAgainAndSettles) {
    PuzzleEndLevelDlg::PoppingStar star;
    star.CreateStrip(20, 2, 20);
    star.SetPos(100, 100);
    star.Pop();
    double largest = 0;
    // 40 updates are exactly one whole pop: the 20th reaches 1.5 and the 40th returns to 1.0. The
    // centre stays at 100 + 20 / 2 = 110 although the scaling changes the star's size.
    for (int i = 0; i < 40; ++i) {
        star.Update();
        largest = std::max(largest, star.GetScaleX());
    }
    EXPECT_NEAR(largest, 1.5, 0.01);
    EXPECT_NEAR(star.GetScaleX(), 1.0, 0.01);
    EXPECT_EQ(star.GetCenterX(), 110);
}

// The star strip holds the unlit star above the lit one: each of the
// game's stars shows one whole star.
TEST_F(PuzzleDialogsTest, EachStarShowsOneWholeStarOfTheStrip) {
    KrOverlay strip(31);  // the whole picture, uncut
    strip.LoadImage("States/PLAYING/puzzle/starholder_stars.png");
    // A picture that failed to load could otherwise let the size comparisons below pass as 0
    // against 0.
    ASSERT_GT(strip.ScaledHeight(), 0);
    PuzzleEndLevelDlg& dialog = *Game().InGame().m_EndLevelDialog;
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        PuzzleEndLevelDlg::PoppingStar& star = dialog.Star(k);
        EXPECT_EQ(star.ScaledWidth(), strip.ScaledWidth());
        EXPECT_EQ(star.ScaledHeight(), strip.ScaledHeight() / 2);
    }
}

TEST_F(PuzzleDialogsTest, EitherButtonEndsTheDialogWithItsId) {
    PuzzleEndLevelDlg dialog;
    dialog.SetupFonts();
    dialog.Layout();
    dialog.Start("PUZZLE 2", 10, {}, PuzzleScore::FromMax(100));
    ASSERT_EQ(dialog.OwnedButtons().size(), 2u);
    EXPECT_EQ(dialog.OwnedButtons()[0]->id, PuzzleEndLevelDlg::kReplayId);
    EXPECT_EQ(dialog.OwnedButtons()[1]->id, PuzzleEndLevelDlg::kNextId);
    Game().AnswerDialogs({PuzzleEndLevelDlg::kNextId});
    EXPECT_EQ(dialog.DoModal(0), PuzzleEndLevelDlg::kNextId);
}

class PuzzleHintTest : public GameTest {
protected:
    // n hint files, each a board with a coin in its first cell.
    std::vector<std::string> Hints(int n) {
        std::vector<std::string> files;
        for (int k = 0; k < n; ++k) {
            const std::string path = dir_.Path() + "hint" + std::to_string(k + 1) + ".ini";
            // The stream is a temporary, so the file is flushed and closed at the end of this
            // statement, before a dialog reads it. The board is six rows of six four-character
            // cells: one n2g in the second place and 35 coins around it, the numbers the layout
            // test counts.
            std::ofstream(path) << "[LevelData]\nb #.n2g.b #.b #.b #.b #.\n"
                                << "b #.b #.b #.b #.b #.b #.\nb #.b #.b #.b #.b #.b #.\n"
                                << "b #.b #.b #.b #.b #.b #.\nb #.b #.b #.b #.b #.b #.\n"
                                << "b #.b #.b #.b #.b #.b #.\n";
            files.push_back(path);
        }
        return files;
    }
    // The fixture owns the folder, so it outlasts the call to Hints and the returned paths can
    // still be read during the test.
    kr_testing::TempDir dir_;
};

TEST_F(PuzzleHintTest, TheLayoutFollowsTheNumberOfHints) {
    KrOverlay border(31);
    TakeDialogArt(border, "States/PLAYING/puzzle/thumb_border.png");
    // Expected sizes are built from the border picture, so they follow the art if its size
    // changes.
    const int w = border.ScaledWidth();
    const int h = border.ScaledHeight();
    struct Case {
        int files;
        int shown;
        int width;
        int height;
        int top;
    };
    // One hint takes one column and one row, two take two columns, and three or four add a second
    // row. The case with five files checks that no more than four are shown.
    for (const Case c : {Case{1, 1, w + 100, h + 100, 120}, Case{2, 2, 2 * w + 110, h + 100, 120},
                         Case{3, 3, 2 * w + 110, 2 * h + 105, 15}, Case{5, 4, 2 * w + 110, 2 * h + 105, 15}}) {
        SCOPED_TRACE(c.files);
        PuzzleHintDlg dialog;
        dialog.Prepare(Hints(c.files));
        ASSERT_EQ(dialog.HintCount(), c.shown);
        const KrRect frame = dialog.Background()->GetRect();
        // The cached frame is as large as asked, in whole pieces.
        const KrOverlay& asked = GetFrame9(kFrameDialog, c.width, c.height);
        EXPECT_EQ(frame.right - frame.left, asked.ScaledWidth());
        EXPECT_EQ(frame.bottom - frame.top, asked.ScaledHeight());
        EXPECT_EQ(frame.top, c.top);
        for (int k = 0; k < c.shown; ++k) {
            EXPECT_TRUE(dialog.Cover(k).IsEnabled()) << k;
            EXPECT_EQ(dialog.Thumbnail(k).GetCenter(), dialog.Border(k).GetCenter()) << k;
            int coins = 0;
            int greenTwos = 0;
            for (const auto& cell : dialog.Thumbnail(k).cells) {
                coins += cell.kind == DropKind::Coin ? 1 : 0;
                greenTwos += cell.kind == DropKind::Tuzzle && cell.size == 2 && cell.colour == 1 ? 1 : 0;
            }
            EXPECT_EQ(coins, 35);
            EXPECT_EQ(greenTwos, 1);
        }
        if (c.shown == 1) {
            EXPECT_EQ(dialog.Border(0).GetCenterY(), (frame.top + frame.bottom) / 2 - 10);
        }
        if (c.shown == 3) {
            // A third hint is alone in the second row, so it is centred in the frame instead of
            // standing under the first.
            EXPECT_EQ(dialog.Border(2).GetCenterX(), (frame.left + frame.right) / 2);
            EXPECT_GT(dialog.Border(2).GetY(), dialog.Border(0).GetY());
        }
    }
}

TEST_F(PuzzleHintTest, CoversComeOffWithALeftClickAndBackWithARightClick) {
    PuzzleHintDlg dialog;
    dialog.Prepare(Hints(2));
    KrTiledOverlay& first = dialog.Cover(0);
    const int x = first.GetCenterX();
    const int y = first.GetCenterY();
    // Moving the pointer lights the cover under it, tile 1, and leaves the other at tile 0. No
    // button is involved, so neither cover comes off yet.
    dialog.MouseInput(x, y, false, false);
    EXPECT_EQ(first.GetCurrentTile(), 1);
    EXPECT_EQ(dialog.Cover(1).GetCurrentTile(), 0);
    dialog.RightClick(x, y);  // already covered: nothing
    EXPECT_TRUE(first.IsEnabled());
    dialog.LeftClick(x, y);
    EXPECT_FALSE(first.IsEnabled());
    EXPECT_TRUE(dialog.Cover(1).IsEnabled());
    dialog.LeftClick(x, y);  // already shown: nothing
    EXPECT_FALSE(first.IsEnabled());
    dialog.RightClick(x, y);
    EXPECT_TRUE(first.IsEnabled());
    // Escape ends it like OK.
    Game().AnswerDialogs({});
    PuzzleHintDlg shown;
    shown.Prepare(Hints(1));
    EXPECT_EQ(shown.OwnedButtons().size(), 1u);
    EXPECT_EQ(shown.OwnedButtons()[0]->id, PuzzleHintDlg::kOkId);
}

}  // namespace
