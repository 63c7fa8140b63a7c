// The puzzle selector on the Puzzle play screen, as a player uses it: a page
// turn starts a puzzle of the new page after a second unless the player
// picks one first, and the picked one is the one that stays.

#include <gtest/gtest.h>

#include "game/playing/playing.h"
#include "game/screen/puzzle_select.h"
#include "game/testing/game_harness.h"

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

}  // namespace
