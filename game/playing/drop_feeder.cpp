/*
 * Drops one piece into a column, taken from the queue or, when that is empty, a random tuzzle. A
 * queued piece then either gets a saved state back or is set up afresh by the rules.
 */
#include "game/playing/drop_feeder.h"

#include <memory>

#include "game/app/tuzzles_base.h"
#include "game/pieces/rockon.h"

GameItem* DropOne(CauldraGrid& grid, int column, std::vector<Drop>& queue, std::vector<SavedPieceState>& savedStates,
                  const FeedRules& rules) {
    const int row = grid.ColumnTop(column);
    // Leaving before the queue is popped keeps the drop for a later call.
    if (row < 0) return nullptr;
    std::unique_ptr<GameItem> piece;
    if (queue.empty()) {
        piece = CreateTuzzle(DropList::Random(rules.colours));
    } else {
        Drop drop = DropList::PopFront(queue);
        if (drop.kind == DropKind::RandomKind) drop.kind = DropList::Random(rules.kinds);
        piece = MakeDropPiece(drop);
        if (piece == nullptr) return nullptr;
        // States are taken from the front in step with the drops that ask for them, so both lists
        // must keep the same order. Such a drop skips the fresh rockon and coin setup.
        if (drop.restore != 0) {
            SavedPieceState saved;
            if (DropList::PopFront(savedStates, saved)) {
                PieceStateBuffer buffer;
                buffer.Put(saved.state.data(), saved.state.size());
                buffer.Rewind();
                piece->RestoreState(buffer);
            }
        } else if (auto* rockon = piece->IsRockon() ? dynamic_cast<Rockon*>(piece.get()) : nullptr) {
            if (rules.factoryGoalLevel) rockon->MarkGoalRockon();
            ApplyRockonVariant(*rockon, drop.colour, rules.odds);
        } else if (piece->IsCoin() && rules.gameType == kKarmaGame) {
            SetCoinValue(*piece, DropList::UniformIndex(3) == 0 ? 5 : 1);
        }
    }
    return grid.PlaceItem(std::move(piece), GridCell{column, row}, GridCell{column, -1});
}
