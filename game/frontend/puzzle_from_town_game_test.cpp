// Puzzle mode entered from the town, as a player does it: the title's PLAY,
// the University on the map and the town's PLAY.  The game reopens on the
// puzzle the player played last, its selector on that puzzle's page, and
// the end of that puzzle keeps its own best stars, whatever the other
// puzzles hold.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "game/frontend/town_locations.h"
#include "game/frontend/vuzivedor.h"
#include "game/playing/playing.h"
#include "game/playing/puzzle_end_dialog.h"
#include "game/screen/puzzle_select.h"
#include "game/testing/game_harness.h"
#include "game/testing/scripted_player.h"

namespace {

class PuzzleFromTownGameTest : public game_testing::OnePlayerGameTest {
protected:
    PuzzleFromTownGameTest() : OnePlayerGameTest("SCHOLAR") {}

    Vuzivedor& Town() { return *static_cast<Vuzivedor*>(App().GetState(kVuzivedorState)); }
    Playing& P() { return Game().InGame(); }
    PuzzleSelect& Selector() { return *P().m_PuzzleSelect; }

    void ClickOn(KrOverlay& overlay) {
        Game().MouseMove(overlay.GetCenterX(), overlay.GetCenterY());
        Game().Click(overlay.GetCenterX(), overlay.GetCenterY());
    }

    bool Ready() {
        Playing& p = P();
        return Game().State() == kPlayingState && p.playSubstate == Playing::kPlaying && !p.moveUnderWay &&
               p.CanAcceptInput() && !p.grid.HasEmptyCell() && !p.grid.AnyItemMoving();
    }

    // A player who owns the University and last played the puzzle goes from
    // the title through the town into Puzzle mode, until the board takes input.
    void EnterFromTown(int lastPlayed) {
        App().SetProfileInt(nullptr, "BOUGHT_LOC1", 1);
        App().SetProfileInt(nullptr, "BOUGHT_LOC23", 1);
        App().SetProfileInt(nullptr, "LastPuzzlePlayed", lastPlayed);

        ASSERT_TRUE(Game().EnterTownFromTitle());
        Game().CloseFactoryGuide();

        const int highlight = Town().locations[town::kUniversity].highlight;
        ASSERT_GE(highlight, 0);
        ClickOn(Town().Highlights()[static_cast<std::size_t>(highlight)]);
        ASSERT_EQ(Town().selected, town::kUniversity);
        ASSERT_TRUE(Game().StepUntil([&] { return !Town().IsSelectionFlying(); }, 200));
        Game().Step(60);  // longer than a double click
        ClickOn(Town().PlayButton());
        ASSERT_TRUE(Game().WaitForState(kPlayingState, 1000));
        ASSERT_EQ(P().gameType, kPuzzleGame);
        ASSERT_TRUE(Game().StepUntil([&] { return Ready(); }, 3000));
    }

    // One drag through the cells, as a player makes it.
    void Drag(const std::vector<GridCell>& cells) {
        std::vector<KrPoint> points;
        for (GridCell cell : cells) points.push_back(game_testing::CellCentre(P().grid, cell));
        ASSERT_TRUE(Game().StepUntil([&] { return Ready(); }, 3000));
        Game().DragThrough(points, 16);
    }

    // Puzzle 9 solved by the player's drags and its end dialog answered NEXT
    // PUZZLE: puzzle 10 follows.  The score it was solved with.
    int SolvePuzzleNine(const std::vector<std::vector<GridCell>>& drags) {
        EXPECT_EQ(App().m_Game.level, 9);
        Game().AnswerDialogs({PuzzleEndLevelDlg::kNextId});
        const int answered = Game().DialogsAnswered();
        int score = 0;
        const std::function<void()> before = App().afterUpdate;
        App().afterUpdate = [&] {
            if (before) before();
            if (App().m_Game.level == 9) score = App().m_Game.score;
        };
        for (const auto& drag : drags) Drag(drag);
        EXPECT_TRUE(Game().StepUntil([&] { return Game().DialogsAnswered() > answered; }, 5000))
            << "puzzle 9 was not solved:\n" << P().BoardToText();
        App().afterUpdate = before;
        EXPECT_TRUE(Game().StepUntil([&] { return App().m_Game.level == 10 && Ready(); }, 3000));
        return score;
    }
};

TEST_F(PuzzleFromTownGameTest, PuzzleModeReopensOnThePageOfTheLastPuzzlePlayed) {
    for (const int last : {1, 6, 15}) {
        SCOPED_TRACE("last played " + std::to_string(last));
        Game().StartAtTitle();
        ASSERT_NO_FATAL_FAILURE(EnterFromTown(last));
        EXPECT_EQ(App().m_Game.level, last);
        EXPECT_EQ(Selector().page, (last - 1) / 4 + 1);
        const PuzzleSelect::Thumbnail& shown = *Selector().thumbnails[static_cast<std::size_t>((last - 1) % 4)];
        EXPECT_EQ(shown.puzzle, last) << "the puzzle being played is on the page shown";
    }
}

TEST_F(PuzzleFromTownGameTest, APuzzleKeepsItsOwnBestStarsWhateverTheFirstPuzzleHolds) {
    // Puzzle 9 the quickest way, and the slow way (the oranges merged on
    // their own first), for fewer points.
    using Drags = std::vector<std::vector<GridCell>>;
    const Drags quick = {{{3, 4}, {2, 3}, {1, 3}}, {{3, 2}, {2, 3}, {1, 2}}};
    const Drags slow = {{{3, 4}, {2, 3}, {1, 3}}, {{1, 5}, {1, 4}}, {{3, 2}, {2, 3}, {1, 4}}};
    struct Case {
        const char* what;
        int firstHolds;  // stars stored for puzzle 1
        int nineHolds;   // stars stored for puzzle 9 before
        const Drags& play;
    };
    const Case cases[] = {
        {"a first result while puzzle 1 holds the most stars", 4, 0, quick},
        {"a worse result while puzzle 1 holds none", 0, 4, slow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Game().StartAtTitle();
        for (const auto& [puzzle, stars] : {std::pair{1, c.firstHolds}, std::pair{9, c.nineHolds}}) {
            if (stars == 0) continue;
            App().SetPuzzleSolved(puzzle);
            App().SetPuzzleStars(stars, puzzle);
        }
        ASSERT_NO_FATAL_FAILURE(EnterFromTown(9));
        const std::array<std::int32_t, 3> thresholds = P().m_StarThresholds;
        const int score = SolvePuzzleNine(c.play);
        const int earned = Playing::PuzzleStarsFor(score, thresholds);
        ASSERT_GE(earned, 1);
        if (c.nineHolds > 0) {
            ASSERT_LT(earned, c.nineHolds) << "a worse result than the one held: " << score;
        }
        const int expected = std::max(earned, c.nineHolds);
        EXPECT_EQ(App().GetPuzzleStars(9), expected) << "solved with " << score;
        EXPECT_EQ(App().GetPuzzleStars(1), c.firstHolds) << "puzzle 1 is not touched";
        // Its thumbnail on the selector's page shows it solved with those stars.
        const PuzzleSelect::Thumbnail& nine = *Selector().thumbnails[0];
        ASSERT_EQ(nine.puzzle, 9);
        EXPECT_EQ(nine.stars, expected);
        Game().AnswerDialogs({});
        // The next player starts from a clean profile.
        RemovePlayers();
        App().CreatePlayer("SCHOLAR");
    }
}

}  // namespace
