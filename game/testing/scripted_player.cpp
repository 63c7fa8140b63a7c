/*
 * Finds a merge on the board and plays it by dragging the mouse from one cell's centre to the
 * other's. PlayUntil repeats PlayMove, which waits for the screen to take input and then calls the
 * virtual DragMove; ScriptedPlayer fills that in with FindMerge. Waiting is counted in game
 * updates, not in clock time.
 */
#include "game/testing/scripted_player.h"

#include <algorithm>
#include <cstdlib>

#include "game/playing/playing.h"

namespace game_testing {

KrPoint CellCentre(const CauldraGrid& grid, GridCell cell) {
    // With an origin of 100 and squares of 50, column 2 gives 100 + 100 + 25 = 225.
    return KrPoint{grid.grid_x_origin + cell.column * grid.square_size + grid.square_size / 2,
                   grid.grid_y_origin + cell.row * grid.square_size + grid.square_size / 2};
}

std::optional<BoardMove> FindMerge(CauldraGrid& grid) {
    static constexpr GridCell kAround[] = {{1, 0}, {-1, 0}, {0, -1}, {0, 1}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    for (int row = CauldraGrid::kRows - 1; row >= 0; --row)
        for (int column = 0; column < CauldraGrid::kColumns; ++column) {
            GameItem* item = grid.GetCell(column, row);
            if (item == nullptr || !item->IsLive() || !item->IsTuzzle()) continue;
            for (const GridCell d : kAround) {
                // On border cells this asks for positions off the board, such as column -1, and
                // relies on GetCell to cope with them.
                GameItem* other = grid.GetCell(column + d.column, row + d.row);
                if (other != nullptr && other->IsLive() && other->CanMergeWith(item))
                    return BoardMove{{column, row}, {column + d.column, row + d.row}};
            }
        }
    return std::nullopt;
}

bool BoardPlayer::PlayMove(int maxWait) {
    if (!game_.StepUntil([&] { return playing_.CanAcceptInput(); }, maxWait)) return false;
    if (!DragMove()) {
        // Uses up an update, so PlayUntil runs out of budget on a board without a move instead of
        // looping forever.
        game_.Step(1);
        return false;
    }
    ++moves_;
    return true;
}

bool BoardPlayer::PlayUntil(const std::function<bool()>& done, int maxUpdates) {
    const int start = game_.App().updates;
    auto left = [&] { return maxUpdates - (game_.App().updates - start); };
    while (left() > 0) {
        if (!game_.StepUntil([&] { return done() || playing_.CanAcceptInput(); }, std::max(1, left()))) break;
        // The wait ends for either reason, so done() is asked again before another move is made.
        if (done()) return true;
        PlayMove(1);
    }
    return done();
}

bool ScriptedPlayer::DragMove() {
    const std::optional<BoardMove> move = FindMerge(playing_.grid);
    if (!move) return false;
    const KrPoint a = CellCentre(playing_.grid, move->from);
    const KrPoint b = CellCentre(playing_.grid, move->to);
    // One step per 10 pixels along the longer axis, at least 2: a 50 pixel drag takes 5.
    const int steps = std::max(2, std::max(std::abs(b.x - a.x), std::abs(b.y - a.y)) / 10);
    game_.Drag(a.x, a.y, b.x, b.y, steps);
    return true;
}

}  // namespace game_testing
