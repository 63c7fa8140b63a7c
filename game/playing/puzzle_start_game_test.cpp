// A puzzle starts the same however it is reached: entered first, after
// another puzzle by NEXT PUZZLE, picked in the selector, or restarted.
// Puzzle 9 ends with its grunt gone through the floor onto the side stack;
// nothing of it may carry over into the puzzles after it.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/pieces/cauldra_grid.h"
#include "game/pieces/game_sprite.h"
#include "game/pieces/piece_types.h"
#include "game/pieces/stacker.h"
#include "game/playing/playing.h"
#include "game/playing/puzzle_end_dialog.h"
#include "game/testing/game_harness.h"
#include "game/testing/scripted_player.h"

namespace {

// Everything a puzzle's first board depends on: the board, the pieces
// outside the grid (by kind) and the side stack.
struct PuzzleStart {
    std::string board;
    std::vector<int> objects;
    int stackCount = 0;
    int stackHeight = 0;
    bool operator==(const PuzzleStart&) const = default;
};

std::string Describe(const PuzzleStart& s) {
    std::string out = s.board + "objects:";
    for (int kind : s.objects) out += " " + std::to_string(kind);
    return out + "\nstack count " + std::to_string(s.stackCount) + ", height " + std::to_string(s.stackHeight);
}

class PuzzleStartTest : public game_testing::OnePlayerGameTest {
protected:
    PuzzleStartTest() : OnePlayerGameTest("RESTART") {}

    Playing& P() { return Game().InGame(); }

    bool Ready() {
        Playing& p = P();
        return p.playSubstate == Playing::kPlaying && !p.moveUnderWay && p.CanAcceptInput() &&
               !p.grid.HasEmptyCell() && !p.grid.AnyItemMoving();
    }

    // The puzzle's board once it takes input.
    PuzzleStart StartOf(int puzzle) {
        EXPECT_TRUE(Game().StepUntil([&] { return App().m_Game.level == puzzle && Ready(); }, 3000))
            << puzzle << " level " << App().m_Game.level << " substate " << P().playSubstate << " input "
            << P().CanAcceptInput() << " state " << Game().State() << " modal " << App().IsModalDialogOpen();
        PuzzleStart s;
        s.board = P().BoardToText();
        // A speech balloon comes and goes at random: not part of the start.
        for (GameSprite* object : App().m_ObjectList)
            if (object != nullptr && !object->dead && object->GetType() != PieceType::Balloon)
                s.objects.push_back(object->GetType());
        std::sort(s.objects.begin(), s.objects.end());
        s.stackCount = Stacker::StackCount();
        s.stackHeight = App().m_Game.stackHeight;
        return s;
    }

    // Entered from the town with the puzzle as the player's last one.
    void EnterPuzzle(int puzzle) {
        Game().StartAtTitle();
        App().SetProfileInt(nullptr, "LastPuzzlePlayed", puzzle);
        Game().StartMode(kPuzzleGame, puzzle);
    }

    PuzzleStart FreshStart(int puzzle) {
        EnterPuzzle(puzzle);
        return StartOf(puzzle);
    }

    // One drag through the cells, as a player makes it.
    void Drag(const std::vector<GridCell>& cells) {
        std::vector<KrPoint> points;
        for (GridCell cell : cells) points.push_back(game_testing::CellCentre(P().grid, cell));
        ASSERT_TRUE(Game().StepUntil([&] { return Ready(); }, 3000));
        Game().DragThrough(points, 16);
    }

    // Puzzle 9 played to its end: the grunt drops out onto the side stack.
    void SolvePuzzleNine(int answer) {
        EnterPuzzle(9);
        ASSERT_TRUE(Game().StepUntil([&] { return Ready(); }, 3000));
        Game().AnswerDialogs({answer});
        Drag({{3, 4}, {2, 3}, {1, 3}});
        Drag({{3, 2}, {2, 3}, {1, 2}});
        ASSERT_TRUE(Game().StepUntil([&] { return Game().DialogsAnswered() > answered_; }, 5000))
            << "puzzle 9 was not solved:\n" << P().BoardToText();
        answered_ = Game().DialogsAnswered();
    }

    int answered_ = 0;
};

TEST_F(PuzzleStartTest, APuzzleStartsTheSameAfterAnotherPuzzleAsWhenPlayedFirst) {
    const PuzzleStart fresh10 = FreshStart(10);
    const PuzzleStart fresh15 = FreshStart(15);
    const PuzzleStart fresh9 = FreshStart(9);
    answered_ = Game().DialogsAnswered();

    // NEXT PUZZLE after puzzle 9.
    SolvePuzzleNine(PuzzleEndLevelDlg::kNextId);
    const PuzzleStart next = StartOf(10);
    EXPECT_EQ(next, fresh10) << "after puzzle 9:\n" << Describe(next) << "\nfresh:\n" << Describe(fresh10);

    // Picked in the selector after that.
    P().RestartLevel(15);
    const PuzzleStart picked = StartOf(15);
    EXPECT_EQ(picked, fresh15) << "after puzzle 9:\n" << Describe(picked) << "\nfresh:\n" << Describe(fresh15);

    // REPLAY PUZZLE.
    SolvePuzzleNine(PuzzleEndLevelDlg::kReplayId);
    const PuzzleStart replay = StartOf(9);
    EXPECT_EQ(replay, fresh9) << "after puzzle 9:\n" << Describe(replay) << "\nfresh:\n" << Describe(fresh9);
    Game().AnswerDialogs({});
}

}  // namespace
