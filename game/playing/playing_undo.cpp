// Taking a move back while the piece is still held, and restarting a level.

#include "game/app/tuzzles_base.h"
#include "game/pieces/tuzzle.h"
#include "game/playing/drop_pieces.h"
#include "game/playing/playing.h"
#include "game/playing/playing_utils.h"

namespace {

// What a cell gets back on a cancel: its plain tuzzle, with the glorp amount,
// or its exploding or colour-blast tuzzle, the two specials a player can
// pick up.  Every other piece stays where it is during a move.
Playing::UndoCell UndoCellOf(GameItem* item) {
    Playing::UndoCell cell;
    if (IsPlainTuzzle(item)) {
        const auto& tuzzle = static_cast<const Tuzzle&>(*item);
        cell.drop = MakeDrop(DropKind::Tuzzle, tuzzle.Colour(), tuzzle.Size());
        cell.amount = tuzzle.Amount();
    } else if (item != nullptr && item->IsLive() && item->IsSlidingSpecial()) {
        const bool exploding = item->GetType() == PieceType::ExplodingTuzzle;
        cell.drop = MakeDrop(exploding ? DropKind::ExplodingTuzzle : DropKind::ColorblastTuzzle);
    }
    return cell;
}

std::unique_ptr<GameItem> PieceOf(const Playing::UndoCell& cell) {
    if (cell.drop.kind == DropKind::Nothing) return nullptr;
    std::unique_ptr<GameItem> piece = MakeDropPiece(cell.drop);
    if (auto* tuzzle = dynamic_cast<Tuzzle*>(piece.get())) tuzzle->Data().amount = cell.amount;
    return piece;
}

}  // namespace

void Playing::SaveMoveSnapshot() {
    const TuzzlesBase& app = TheApp();
    m_UndoScore = app.m_Game.score;
    m_UndoLevelScore = m_LevelScore;
    // Only the cells that hold such a piece now come back on an undo: a
    // record left from an earlier move must not bring back a stale piece.
    for (int row = 0; row < CauldraGrid::kRows; ++row)
        for (int column = 0; column < CauldraGrid::kColumns; ++column) {
            const GridCell cell{column, row};
            m_UndoCells[static_cast<std::size_t>(CauldraGrid::CellIndex(cell))] = UndoCellOf(grid.ItemAt(cell));
        }
}

void Playing::UndoMove() {
    if (!moveUnderWay || m_DraggedItem == nullptr) return;
    TuzzlesBase& app = TheApp();

    // A cell gets its recorded piece back when it is free.
    const auto restoreCell = [this](GridCell cell) {
        if (grid.ItemAt(cell) != nullptr) return;
        std::unique_ptr<GameItem> piece = PieceOf(m_UndoCells[static_cast<std::size_t>(CauldraGrid::CellIndex(cell))]);
        if (piece != nullptr) grid.PlaceItem(std::move(piece), cell);
    };
    for (int row = 0; row < CauldraGrid::kRows; ++row)
        for (int column = 0; column < CauldraGrid::kColumns; ++column) {
            const GridCell cell{column, row};
            if (cell.column == m_DraggedItem->column && cell.row == m_DraggedItem->row && m_DraggedItem->IsLive()) continue;
            restoreCell(cell);
        }
    const GridCell held{m_DraggedItem->column, m_DraggedItem->row};
    GameItem* dragged = m_DraggedItem;
    m_DraggedItem = nullptr;
    grid.RemoveItem(*dragged);  // deleted here
    if (CauldraGrid::IsValidCell(held)) restoreCell(held);

    EndMove();

    m_LevelScore = m_UndoLevelScore;
    app.m_Game.score = m_UndoScore;
    if (m_MoveCoins != 0) {
        const int coins = app.GetProfileInt("COINS", "CoinsEarnedThisGame");
        app.SetProfileInt("COINS", "CoinsEarnedThisGame", coins - m_MoveCoins);
        m_MoveCoins = 0;
    }
    PlayingUtils::ResetCursor(app.m_Cursor, app.GetScreenRect());
    for (ChainBonusDisplay* display : m_ChainDisplays) display->Clear();
    m_ScoreDisplay.shown = m_UndoScore;
    for (KrTiledOverlay& arrow : m_DirectionArrows) arrow.Disable();
}

void Playing::RestartLevel(int newLevel) {
    StopLevelSong();
    countdowns[kNextLevelWait] = Countdown{};
    ClearScalyLetters();

    GameSession& session = TheApp().m_Game;
    const int previous = session.level;
    session.level = newLevel;
    if (newLevel != previous && gameType == kPuzzleGame) {
        DeleteHintDialog();
        TheApp().SetLastPuzzlePlayed(newLevel);
    }
    m_ScoreDisplay.shown = 0;

    for (std::size_t i = 0; i < m_TutorialPopups.size(); ++i) {
        if (i < m_TutorialPopupShown.size())
            m_TutorialPopupShown[i] = false;
        else
            m_SwitchHintShown = false;
        if (TutorialPopup* popup = m_TutorialPopups[i]) {
            popup->Close();  // it shrinks away and ends itself
            m_TutorialPopups[i] = nullptr;
        }
    }
    // The level starts the same however it was reached: first, after
    // another puzzle, or again.
    ClearLevelObjects();
    StartLevel();
}
