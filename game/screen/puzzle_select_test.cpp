/*
 * Drives a PuzzleSelect through a fake running game and checks its pages, clicks, arrows, start
 * countdown and thumbnail refresh. The tests set plain fields of the fake, such as the puzzle
 * count, the stars or the answer to the abandon question, call the selector directly, then read
 * its public fields or the fake's log of calls. Because the log keeps order, one comparison shows
 * both what the selector asked for and in which sequence.
 */
#include "game/screen/puzzle_select.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "game/screen/testing/screen_fixture.h"

namespace {

// Answers from fields that a test may change between two calls, so the game's state can move on
// under the selector. The abandon question and the requests that change the game go into calls;
// the plain queries leave no trace, apart from board reads, which are counted.
class FakeHost : public PuzzleSelect::Host {
public:
    bool IsPuzzleMode() override { return puzzleMode; }
    int PuzzleCount() override { return count; }
    int CurrentPuzzle() override { return current; }
    bool PuzzleStarted() override { return started; }
    bool CanAcceptInput() override { return acceptInput; }
    int PlaySubstate() override { return substate; }
    bool BoardMoving() override { return moving; }
    bool ReadPuzzleBoard(int n, PuzzleSelect::Board& board) override {
        ++reads;
        // Marks the board with its number, so a test can tell which puzzle a thumbnail holds:
        // puzzle 3 gives colour 3. Numbers 8 apart share a mark.
        board[0].colour = n % 8;
        return true;
    }
    // The count check comes first because operator[] would insert a 0 for a puzzle the test never
    // listed.
    int PuzzleStars(int n) override { return stars.count(n) ? stars[n] : 0; }
    bool IsPuzzleSolved(int n) override { return PuzzleStars(n) > 0; }
    bool ConfirmAbandon() override {
        calls.push_back("ask");
        return answer;
    }
    void ClearScores() override { calls.push_back("clear"); }
    void RestartPuzzleBoard() override { calls.push_back("board"); }
    // Only logs the start: current stays as the test set it, so puzzle 1 still counts as the one
    // being played afterwards.
    void RestartLevel(int puzzle) override { calls.push_back("start " + std::to_string(puzzle)); }

    bool puzzleMode = true;
    int count = 9;
    int current = 1;
    bool started = false;
    bool acceptInput = true;
    int substate = 2;
    bool moving = false;
    bool answer = true;
    int reads = 0;
    std::map<int, int> stars;
    std::vector<std::string> calls;
};

class PuzzleSelectTest : public screen_testing::ScreenTest {
protected:
    PuzzleSelectTest() {
        auto& p = bank->Cauldra.Puzzle;
        SetSolid(p.ThumbUnsolved, 100, 160, 0xFF405060);
        p.ThumbUnsolved.SetTiles(2, 2, 1);
        SetSolid(p.ThumbSolved, 100, 160, 0xFF406050);
        p.ThumbSolved.SetTiles(2, 2, 1);
        Tiles(p.ThumbStars, 20, 40, 2, 1);
        Picture(p.ThumbMouseover, 100, 80);
        Picture(p.ThumbCheck, 30, 30);
        Tiles(p.BtnArrowRight, 30, 120, 4, 1);
        Tiles(p.BtnArrowLeft, 30, 120, 4, 1);
        // Comes after the pictures are set, because the arrows get their tile count of 4 from
        // them.
        select.Layout();
    }

    // A point that only thumbnail k covers.
    static KrPoint On(int k) {
        // The thumbnail tops are 80, 137, 194 and 251, so each y lies between its own top and the
        // next one: 170 is 33 below the top of thumbnail 1 and 24 above that of thumbnail 2.
        const int ys[] = {100, 170, 230, 300};
        return KrPoint{725, ys[k]};
    }

    // Declared before select, which keeps a pointer to it: members are destroyed in reverse order,
    // so the host outlives the selector.
    FakeHost host;
    PuzzleSelect select{&host};
};

TEST_F(PuzzleSelectTest, LayoutPlacesThumbnailsAndArrows) {
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(select.thumbnails[static_cast<std::size_t>(k)]->GetX(), 675);
        EXPECT_EQ(select.thumbnails[static_cast<std::size_t>(k)]->GetY(), 80 + k * 57);
    }
    EXPECT_EQ(select.nextButton.GetX(), 721);
    EXPECT_EQ(select.previousButton.GetX(), 683);
    EXPECT_EQ(select.nextButton.GetY(), 504);
    EXPECT_EQ(select.nextButton.GetLayer(), 16);
    EXPECT_EQ(select.nextButton.GetTileCount(), 4);
}

TEST_F(PuzzleSelectTest, ArrowsFollowThePageAndTheCount) {
    struct Row {
        int count, page;
        bool previous, next;
    };
    // The counts sit on both sides of a full page of four. With 4 puzzles page 1 is the last, with
    // 5 a second page exists, and 9 needs a third page for a single puzzle.
    for (const Row& r : {Row{3, 1, false, false}, Row{4, 1, false, false}, Row{5, 1, false, true},
                         Row{5, 2, true, false}, Row{8, 2, true, false}, Row{9, 2, true, true},
                         Row{9, 3, true, false}}) {
        host.count = r.count;
        select.SetPage(r.page, false);
        EXPECT_EQ(select.previousButton.inputEnabled, r.previous) << r.count << " p" << r.page;
        EXPECT_EQ(select.nextButton.inputEnabled, r.next) << r.count << " p" << r.page;
        EXPECT_EQ(select.highlighted, -1);
    }
}

TEST_F(PuzzleSelectTest, TheLastPageShowsOnlyValidNumbers) {
    host.count = 9;
    host.stars = {{9, 1}};
    // Page 3 begins at puzzle (3 - 1) x 4 + 1 = 9, the last one that exists. The other three
    // thumbnails still take the numbers 10 to 12, but no board is read for them.
    select.SetPage(3, false);
    EXPECT_EQ(select.thumbnails[0]->puzzle, 9);
    EXPECT_EQ(select.thumbnails[1]->puzzle, 10);
    EXPECT_TRUE(select.IsValidPuzzle(9));
    EXPECT_FALSE(select.IsValidPuzzle(10));
    EXPECT_FALSE(select.IsValidPuzzle(0));
    EXPECT_EQ(host.reads, 1) << "boards are read only for puzzles that exist";
    // Star value 1: solved, with no lit star.
    EXPECT_EQ(select.thumbnails[0]->stars, 1);
    EXPECT_EQ(select.thumbnails[0]->GetImage(), bank->Cauldra.Puzzle.ThumbSolved.GetImage());
    EXPECT_EQ(select.thumbnails[1]->GetImage(), bank->Cauldra.Puzzle.ThumbUnsolved.GetImage());
    // Clicks on the thumbnails of missing puzzles start nothing.
    select.OnClick(On(1), On(1));
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(PuzzleSelectTest, ClicksStartAPuzzleOnlyWhenPressAndReleaseHitIt) {
    select.SetPage(1, false);
    select.OnClick(On(0), On(0));
    EXPECT_TRUE(host.calls.empty()) << "the puzzle being played";
    select.OnClick(On(1), On(2));
    EXPECT_TRUE(host.calls.empty()) << "press on one, release on another";
    // Thumbnail 2 of page 1 is puzzle 3. Nothing has been started, so no question comes before the
    // scores are cleared.
    select.OnClick(On(2), On(2));
    EXPECT_EQ(host.calls, (std::vector<std::string>{"clear", "start 3"}));
    host.calls.clear();
    host.started = true;
    host.answer = false;
    select.OnClick(On(3), On(3));
    EXPECT_EQ(host.calls, (std::vector<std::string>{"ask"})) << "a no keeps the puzzle under way";
    host.calls.clear();
    host.answer = true;
    select.OnClick(On(3), On(3));
    EXPECT_EQ(host.calls, (std::vector<std::string>{"ask", "clear", "start 4"}));
}

TEST_F(PuzzleSelectTest, APageTurnSlidesAndStartsAPuzzleAfter125Updates) {
    host.stars = {{5, 3}};
    select.SetPage(1, false);
    select.Show();
    EXPECT_TRUE(select.OnButton(&select.nextButton));
    EXPECT_EQ(select.page, 2);
    EXPECT_TRUE(select.sliding);
    EXPECT_TRUE(select.slideUp);
    EXPECT_EQ(select.oldPage.size(), 4u);
    // Page 2 holds puzzles 5 to 8, and 5 has a star value of 3, so the choice falls on 6.
    EXPECT_EQ(select.highlighted, 6) << "the first unsolved puzzle of the page";
    EXPECT_EQ(select.startCountdown.count, 125);
    // The turn clears the scores at once; the later start adds only its own entry to the log.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"clear"}));
    EXPECT_NEAR(select.thumbnails[0]->GetScaleX(), 0.0, 1e-9);
    EXPECT_NEAR(select.oldPage[0]->GetScaleX(), 1.0, 1e-9);
    int slide = 0;
    // The bound of 100 ends the loop if the slide never finishes, so the test fails instead of
    // hanging. At 0.04 a step a full slide takes 1 / 0.04 = 25 updates.
    while (select.sliding && slide < 100) {
        select.UpdateSlide();
        ++slide;
    }
    EXPECT_EQ(slide, 25);
    EXPECT_TRUE(select.oldPage.empty());
    // Compared exactly, so no rounding error from adding 0.04 repeatedly may remain in the scale
    // once the slide is over.
    EXPECT_EQ(select.thumbnails[0]->GetScaleX(), 1.0);
    // Mouse moves wait for the start.
    select.OnMouseMove(On(1).x, On(1).y);
    EXPECT_FALSE(select.highlight.IsEnabled());
    // One step short of the 125, to pin the start to the very update on which the count reaches 0.
    for (int i = 0; i < 124; ++i) select.StepStartCountdown();
    EXPECT_EQ(host.calls.size(), 1u);
    select.StepStartCountdown();
    EXPECT_EQ(host.calls.back(), "start 6");
    select.StepStartCountdown();
    EXPECT_EQ(host.calls.size(), 2u) << "once";
    select.OnMouseMove(On(1).x, On(1).y);
    EXPECT_TRUE(select.highlight.IsEnabled());
    select.OnMouseMove(5, 5);
    EXPECT_FALSE(select.highlight.IsEnabled());
    select.Hide();
}

TEST_F(PuzzleSelectTest, ArrowsAtTheEndsAndOutsidePuzzleModeDoNothing) {
    select.SetPage(1, false);
    // True says only that the button belongs to the selector, not that the page turned, so a
    // caller can stop looking for another owner.
    EXPECT_TRUE(select.OnButton(&select.previousButton));
    EXPECT_EQ(select.page, 1);
    EXPECT_EQ(select.startCountdown.count, 0);
    host.count = 4;
    // The page was set while 9 puzzles existed, so this shows that a turn asks for the count again
    // instead of relying on the earlier state of the button.
    EXPECT_TRUE(select.OnButton(&select.nextButton));
    EXPECT_EQ(select.page, 1);
    KrButton other;
    EXPECT_FALSE(select.OnButton(&other));
    host.puzzleMode = false;
    host.count = 9;
    EXPECT_FALSE(select.OnButton(&select.nextButton));
    EXPECT_EQ(select.page, 1);
}

TEST_F(PuzzleSelectTest, ArrowInputGateAndAbandonQuestion) {
    select.SetPage(2, false);
    // Not accepting input while the board settles: the click is ignored.
    host.acceptInput = false;
    host.substate = 2;
    EXPECT_TRUE(select.OnButton(&select.previousButton));
    EXPECT_EQ(select.page, 2);
    EXPECT_TRUE(host.calls.empty());
    // A started puzzle asks; a no stops the turn after the board restart.
    host.acceptInput = true;
    host.started = true;
    host.answer = false;
    EXPECT_TRUE(select.OnButton(&select.previousButton));
    EXPECT_EQ(select.page, 2);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"ask"}));
    host.calls.clear();
    // In the countdown substate the board restarts first, and nothing is asked.
    host.substate = 0;
    // The puzzle is still marked as started and the answer is still no, so reaching page 1 proves
    // that the question was skipped.
    EXPECT_TRUE(select.OnButton(&select.previousButton));
    EXPECT_EQ(select.page, 1);
    EXPECT_FALSE(select.slideUp);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"board", "clear"}));
}

TEST_F(PuzzleSelectTest, ThumbnailsRereadOnlyChangedPuzzlesAndReframeOnSolvedChanges) {
    select.SetPage(1, false);
    EXPECT_EQ(host.reads, 4);
    select.SetPage(1, false);
    EXPECT_EQ(host.reads, 4) << "the same numbers keep their boards";
    EXPECT_EQ(select.thumbnails[2]->board[0].colour, 3);
    // Only the stars change here, not the number: the star value and frame must follow the profile
    // even though the board is not read again.
    host.stars[3] = 4;
    select.SetPage(1, false);
    EXPECT_EQ(select.thumbnails[2]->stars, 4);
    EXPECT_EQ(select.thumbnails[2]->GetImage(), bank->Cauldra.Puzzle.ThumbSolved.GetImage());
    EXPECT_EQ(select.thumbnails[2]->GetY(), 80 + 2 * 57) << "a new frame keeps its place";
    // A negative star value from the profile is stored as 0, unsolved.
    host.stars[3] = -5;
    select.SetPage(1, false);
    EXPECT_EQ(select.thumbnails[2]->stars, 0);
}

}  // namespace
