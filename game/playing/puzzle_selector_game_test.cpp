// The puzzle selector on the Puzzle play screen, as a player uses it: a page
// turn starts a puzzle of the new page after a second unless the player
// picks one first, and the picked one is the one that stays; the puzzle
// being played, picked after the pages were turned back to it, starts again.

#include <gtest/gtest.h>

#include <vector>

#include "game/app/message_box.h"
#include "game/playing/playing.h"
#include "game/screen/puzzle_select.h"
#include "game/testing/game_harness.h"
#include "game/testing/scripted_player.h"

namespace {

class PuzzleSelectorGameTest : public game_testing::OnePlayerGameTest {
protected:
    PuzzleSelectorGameTest() : OnePlayerGameTest("PICKER") {}

    void ClickOn(KrOverlay& o) { Game().Click(o.GetCenterX(), o.GetCenterY()); }
    bool Ready(Playing& p) { return p.playSubstate == Playing::kPlaying && p.CanAcceptInput() && !p.grid.AnyItemMoving(); }
};

TEST_F(PuzzleSelectorGameTest, AThumbnailPickedAfterAPageTurnIsThePuzzleThatStays) {
    // Picked once the page has slid in, and while it still slides.
    for (const int after : {40, 10}) {
        Game().StartAtTitle();
        // Puzzle 9, on page 3, as the player's last one.
        App().SetProfileInt(nullptr, "LastPuzzlePlayed", 9);
        Playing& playing = Game().StartMode(kPuzzleGame, 9);
        PuzzleSelect& selector = *playing.m_PuzzleSelect;
        ASSERT_TRUE(Game().StepUntil([&] { return Ready(playing); }, 3000));
        ASSERT_EQ(App().m_Game.level, 9);
        ASSERT_EQ(selector.page, 3);

        ClickOn(selector.nextButton);
        ASSERT_EQ(selector.page, 4) << after;
        Game().Step(after);
        // The third thumbnail of page 4: puzzle 15.
        PuzzleSelect::Thumbnail& fifteen = *selector.thumbnails[2];
        ASSERT_EQ(fifteen.puzzle, 15);
        ClickOn(fifteen);
        ASSERT_TRUE(Game().StepUntil([&] { return App().m_Game.level == 15; }, 50)) << after;
        // Well past the page turn's second: still puzzle 15, its page whole.
        Game().Step(2 * PuzzleSelect::kStartDelay);
        EXPECT_EQ(App().m_Game.level, 15) << "picked after " << after << " updates";
        for (const auto& t : selector.thumbnails) EXPECT_DOUBLE_EQ(t->GetScaleX(), 1.0) << after;
    }
}

TEST_F(PuzzleSelectorGameTest, ThePuzzleBeingPlayedPickedDuringAPageTurnStartsAgain) {
    // Untouched, and under way (one merge made: leaving it asks first).
    for (const bool underWay : {false, true}) {
        SCOPED_TRACE(underWay ? "under way" : "untouched");
        Game().StartAtTitle();
        // Puzzle 9, solved before: the first unsolved puzzle of its page is 10.
        App().SetPuzzleSolved(9);
        App().SetPuzzleStars(2, 9);
        App().SetProfileInt(nullptr, "LastPuzzlePlayed", 9);
        Playing& playing = Game().StartMode(kPuzzleGame, 9);
        PuzzleSelect& selector = *playing.m_PuzzleSelect;
        ASSERT_TRUE(Game().StepUntil([&] { return Ready(playing); }, 3000));
        const std::string fresh = playing.BoardToText();
        if (underWay) {
            const std::vector<KrPoint> drag = {game_testing::CellCentre(playing.grid, {3, 4}),
                                               game_testing::CellCentre(playing.grid, {2, 3}),
                                               game_testing::CellCentre(playing.grid, {1, 3})};
            Game().DragThrough(drag, 16);
            ASSERT_TRUE(Game().StepUntil([&] { return Ready(playing) && !playing.m_Settling; }, 3000));
            ASSERT_NE(playing.BoardToText(), fresh);
        }

        // To page 4 and straight back, YES to every question asked.
        Game().AnswerDialogs({kMessageBoxYes, kMessageBoxYes, kMessageBoxYes});
        const int answered = Game().DialogsAnswered();
        ClickOn(selector.nextButton);
        ASSERT_EQ(selector.page, 4);
        Game().Step(10);
        ClickOn(selector.previousButton);
        ASSERT_EQ(selector.page, 3);
        Game().Step(30);
        PuzzleSelect::Thumbnail& nine = *selector.thumbnails[0];
        ASSERT_EQ(nine.puzzle, 9);
        ClickOn(nine);

        EXPECT_EQ(selector.startCountdown.count, 0) << "the page turn's countdown stops";
        Game().Step(2 * PuzzleSelect::kStartDelay);
        EXPECT_EQ(App().m_Game.level, 9) << "no other puzzle starts";
        ASSERT_TRUE(Game().StepUntil([&] { return Ready(playing); }, 3000));
        EXPECT_EQ(playing.BoardToText(), fresh) << "puzzle 9 starts again from its first board";
        EXPECT_EQ(Game().DialogsAnswered() - answered, underWay ? 1 : 0)
            << "leaving the puzzle under way is asked once, by the first page turn";
        Game().AnswerDialogs({});
    }
}

TEST_F(PuzzleSelectorGameTest, APuzzlePickedAfterAPageTurnThatAbandonedTheOneUnderWayAsksNothingMore) {
    Game().StartAtTitle();
    App().SetProfileInt(nullptr, "LastPuzzlePlayed", 9);
    Playing& playing = Game().StartMode(kPuzzleGame, 9);
    PuzzleSelect& selector = *playing.m_PuzzleSelect;
    ASSERT_TRUE(Game().StepUntil([&] { return Ready(playing); }, 3000));
    const std::vector<KrPoint> drag = {game_testing::CellCentre(playing.grid, {3, 4}),
                                       game_testing::CellCentre(playing.grid, {2, 3}),
                                       game_testing::CellCentre(playing.grid, {1, 3})};
    Game().DragThrough(drag, 16);
    ASSERT_TRUE(Game().StepUntil([&] { return Ready(playing) && !playing.m_Settling; }, 3000));

    Game().AnswerDialogs({kMessageBoxYes, kMessageBoxYes});
    const int answered = Game().DialogsAnswered();
    ClickOn(selector.nextButton);
    ASSERT_EQ(selector.page, 4);
    ASSERT_EQ(Game().DialogsAnswered(), answered + 1) << "leaving the puzzle under way is asked";
    Game().Step(40);
    PuzzleSelect::Thumbnail& fourteen = *selector.thumbnails[1];
    ASSERT_EQ(fourteen.puzzle, 14);
    ClickOn(fourteen);
    ASSERT_TRUE(Game().StepUntil([&] { return App().m_Game.level == 14; }, 50));
    EXPECT_EQ(Game().DialogsAnswered(), answered + 1) << "and only once";
    Game().AnswerDialogs({});
}

}  // namespace
