// The Puzzle tips tell what the game does: a move is taken back with the
// undo button (or Ctrl+Z); a right click only cancels a drag under way.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/ini/ini_file.h"
#include "game/playing/playing.h"
#include "game/playing/tips_file.h"
#include "game/testing/game_harness.h"
#include "game/testing/scripted_player.h"

namespace {

class PuzzleTipsTest : public game_testing::OnePlayerGameTest {
protected:
    PuzzleTipsTest() : OnePlayerGameTest("TIPS") {}

    Playing& P() { return Game().InGame(); }

    bool Ready() {
        Playing& p = P();
        return p.playSubstate == Playing::kPlaying && !p.moveUnderWay && p.CanAcceptInput() &&
               !p.grid.HasEmptyCell() && !p.grid.AnyItemMoving();
    }
};

TEST_F(PuzzleTipsTest, TheTipsTakeAMoveBackTheWayTheGameDoes) {
    // The shipped tips of the mode.
    const std::string path = std::string(KR_GAME_DIR) + "/config/tips.ini";
    const KrInifile file = KrInifile::OpenEx(path.c_str(), false, false);
    std::vector<LevelFileError> errors;
    std::string tips;
    for (const TipsFile::Section& s : TipsFile::Read(file, path, kPuzzleGame, &errors)) tips += s.tips;
    ASSERT_FALSE(tips.empty()) << path;
    EXPECT_EQ(tips.find("ight click"), std::string::npos) << tips;
    EXPECT_NE(tips.find("undo button"), std::string::npos) << tips;
    EXPECT_NE(tips.find("Ctrl+Z"), std::string::npos) << tips;

    // Puzzle 1: one merge of its three red tuzzles leaves a grown one.
    Playing& playing = Game().StartMode(kPuzzleGame, 1);
    ASSERT_TRUE(Game().StepUntil([&] { return Ready(); }, 3000));
    const std::string start = playing.BoardToText();
    Game().DragThrough({game_testing::CellCentre(playing.grid, {1, 2}), game_testing::CellCentre(playing.grid, {2, 2})},
                       16);
    ASSERT_TRUE(Game().StepUntil([&] { return Ready(); }, 3000));
    const std::string moved = playing.BoardToText();
    ASSERT_NE(moved, start);

    // A right click once the move is made takes nothing back.
    const KrPoint grown = game_testing::CellCentre(playing.grid, {2, 2});
    Game().RightClick(grown.x, grown.y);
    Game().Step(50);
    EXPECT_EQ(playing.BoardToText(), moved);

    // The undo button does.
    Game().Click(playing.m_UndoButton.GetCenterX(), playing.m_UndoButton.GetCenterY());
    EXPECT_TRUE(Game().StepUntil([&] { return Ready() && playing.BoardToText() == start; }, 500))
        << playing.BoardToText();
}

}  // namespace
