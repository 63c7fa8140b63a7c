// The in-game screen's play input: the mouse callbacks, the per-update drag
// step, the input gate and the direction arrows of the first level.

#include <memory>
#include <string>

#include "game/app/tuzzles_base.h"
#include "game/pieces/balloon.h"
#include "game/pieces/tuzzle.h"
#include "game/playing/merge_rules.h"
#include "game/playing/payment_rules.h"
#include "game/playing/playing.h"
#include "game/screen/factory_guide.h"
#include "game/screen/glowy_square.h"
#include "game/screen/puzzle_select.h"

namespace {

// Turns mouse events into one move at a time on the board. A press picks a piece up: undo data is
// saved, then moveUnderWay and m_DraggedItem mark it as held. StepDrag follows the pointer, merges
// the held piece into the cell it reaches and passes the drag on to the merged piece. Letting the
// left button go ends the move, and a right click takes it back while it is still undoable.
// CanAcceptInput is the shared gate in front of picking up, letting go and taking back.
constexpr const char* kArrowStrip = "states/playing/helperarrows.png";
// Arrows stand this far from the dragged piece's centre.
constexpr int kArrowDistance = 40;
// Each arrow loops its three tiles at 80 ms a tile.
constexpr int kArrowFrameMs = 80;

// The flag counts as well as the number: a countdown at value 0 with on set still holds input
// back.
bool CountdownRuns(const PlayingBase::Countdown& c) { return c.value != 0 || c.on; }

}  // namespace

// Gathers the state into a plain struct and leaves the decision to InputAllowed. The timer starts
// of Speedy and Factory wait for this gate too.
bool Playing::CanAcceptInput() {
    PaymentRules::GateState s;
    s.gameOver = TheApp().m_Game.gameOver;
    s.substate = playSubstate;
    s.settling = m_Settling;
    s.dropsPending = m_DropsPending;
    s.itemsMoving = grid.AnyItemMoving();
    s.levelEndWaitRunning = CountdownRuns(countdowns[kLevelEndWait]);
    s.switchHoldRunning = CountdownRuns(countdowns[kSwitchHold]);
    return PaymentRules::InputAllowed(s);
}

void Playing::MouseInput(int x, int y, bool leftDown, bool rightDown) {
    (void)rightDown;
    if (gameType == PaymentRules::kFactory && GuideBlocksInput()) return;
    if (TheApp().m_Game.gameOver) return;
    if (gameType == PaymentRules::kPuzzle && !leftDown) PuzzleSelectorHover(x, y);
    // From here on a release is held back as well: EndMove below is not reached by a call that
    // finds the gate closed.
    if (!CanAcceptInput() || BusyCursorRuns()) return;

    const bool onBoard = x >= grid.board.left && x < grid.board.right && y >= grid.board.top && y < grid.board.bottom;
    if (onBoard) {
        const GridCell cell = grid.PixelToCell(x, y);
        // A press is the change from up to down with no move running, so sliding over pieces with
        // the button held picks none up.
        const bool press = leftDown && !leftHeld && !moveUnderWay;
        GameItem* item = grid.ItemAt(cell);
        if (press) {
            if (item != nullptr && item->IsGridItem() && item->IsDraggable())
                PickUp(*item);
            else
                ShowCursorFrame(1);
        } else if (item != nullptr && item->IsTuzzle()) {
            if (auto* tuzzle = dynamic_cast<Tuzzle*>(item); tuzzle != nullptr && !tuzzle->Data().hovered)
                tuzzle->StartHover();
        }
    }
    // Stands outside the board test, so letting go beside the board ends the move too. It also
    // runs with no move under way.
    if (!leftDown) EndMove();
}

void Playing::PickUp(GameItem& item) {
    // Undo data is taken first, while the board still stands as it was before the move.
    if (gameType == PaymentRules::kPuzzle) AddPuzzleUndoRecord();
    TakeMoveSnapshot();
    // A plain pointer to a piece that grid.items holds. It does not keep the piece alive, so
    // StepDrag looks it up before use.
    m_DraggedItem = &item;
    moveUnderWay = true;
    m_MoveUndoable = true;
    m_ItemActionsDone = false;
    m_MoveCoins = 0;
    if (IsGoalLevel(MergeRules::kGetChains) && !m_ChainDisplays.empty()) m_ChainDisplays.front()->Clear();
    ShowCursorFrame(4);
    item.StartDrag(false);
    grid.ReleaseHeldItems();
    ShowMoveArrows(item);
}

void Playing::StepDrag() {
    if (!moveUnderWay || m_DraggedItem == nullptr) return;
    if (!HeldPieceOnBoard(true)) {
        // The held piece was destroyed under the pointer (an explosion, a
        // smash): the move ends.
        EndMove();
        return;
    }
    int px = 0;
    int py = 0;
    if (!TheApp().GetMousePos(&px, &py)) px = py = 0;
    GameItem* held = m_DraggedItem;
    CellStep step;
    if (!held->UpdateDrag(px, py, step)) return;

    const GridCell target{held->column + step.dx, held->row + step.dy};
    grid.ClearTuzzleFlagsAfterMove();
    SpawnGlowySquare(chainCount, target.column, target.row);

    GameItem* other = grid.ItemAt(target);
    if (other == nullptr || !other->IsGridItem() || !other->CanMergeWith(held)) return;
    held->ReleaseDrag();
    // On success the piece in the target cell becomes the held one, so a single press can chain
    // several merges.
    if (MergeItems(*held, *other)) {
        other->StartDrag(true);
        ShowMoveArrows(*other);
        m_DraggedItem = other;
    }
    if (m_DraggedItem != nullptr && m_DraggedItem->IsTuzzle()) m_ShownMergeAmount = m_DraggedItem->GlorpAmount();
}

void Playing::LeftClick(int x, int y) {
    if (gameType == PaymentRules::kFactory && GuideBlocksInput()) return;
    if (TheApp().m_Game.gameOver) {
        GameOverClick(x, y);
        return;
    }
    if (gameType == PaymentRules::kPuzzle) {
        if (CanAcceptInput() && m_DraggedItem == nullptr) PuzzleSelectorClick(x, y);
        return;
    }
    MovieClick(x, y);
}

void Playing::RightClick(int x, int y) {
    (void)x;
    (void)y;
    if (gameType == PaymentRules::kFactory && GuideBlocksInput()) return;
    if (moveUnderWay && m_MoveUndoable && CanAcceptInput() && !BusyCursorRuns()) CancelMove();
}

// Finds the held piece by address and calls IsLive on the entry found, so a pointer to a destroyed
// piece is compared but not followed. With live false, being on the grid is enough.
bool Playing::HeldPieceOnBoard(bool live) const {
    const GameItem* held = m_DraggedItem;
    if (held == nullptr) return false;
    for (const auto& item : grid.items)
        if (item.get() == held) return !live || item->IsLive();
    return false;
}

// ---- Direction arrows -----------------------------------------------------------------

void Playing::SetUpMoveArrows() {
    KrTiledOverlay& strip = TheApp().m_Overlays.HelperArrows;
    const std::uint32_t frameDelay = KrTiledOverlay::UpdatesForMilliseconds(kArrowFrameMs);
    for (int i = 0; i < 8; ++i) {
        KrTiledOverlay& arrow = m_DirectionArrows[static_cast<std::size_t>(i)];
        arrow.CopyFrom(strip, false);
        // Arrow i owns three tiles, passed last tile first: for arrow 2 the range is 8 and 6.
        arrow.SetSequenceRange(3 * i + 2, 3 * i);
        arrow.SetFrameDelay(frameDelay);
        arrow.Play(0, false);
        arrow.SetLayer(15);
    }
}

void Playing::ShowMoveArrows(GameItem& item) {
    if (TheApp().m_Game.level > 1) return;
    HideMoveArrows();
    const int half = grid.square_size / 2;
    for (int i = 0; i < 8; ++i) {
        if (!item.MergeDirection(i)) continue;
        const CellStep d = OctantToDelta(i);
        KrTiledOverlay& arrow = m_DirectionArrows[static_cast<std::size_t>(i)];
        // With a square of 60, a piece at 100, 200 and the step {1, -1}, the centre is 100 + 30 +
        // 40 = 170 across and 200 + 30 - 40 = 190 down.
        arrow.SetCenter(item.GetX() + half + kArrowDistance * d.dx, item.GetY() + half + kArrowDistance * d.dy);
        arrow.Enable();
        arrow.Show();
    }
}

void Playing::HideMoveArrows() {
    for (KrTiledOverlay& arrow : m_DirectionArrows) {
        arrow.Disable();
        arrow.Hide();
    }
}

void Playing::SpawnGlowySquare(int strength, int column, int row) {
    auto glow = std::make_unique<GlowySquare>();
    glow->Start(strength);
    glow->PlaceAtCell(column, row);
    Pieces::AppendObject(std::move(glow));
}

// ---- Collaborators ------------------------------------------------------------------

void Playing::PuzzleSelectorHover(int x, int y) {
    if (m_PuzzleSelect == nullptr) return;
    // Hidden before the sliding test, so no highlight stays on a page that is moving away.
    m_PuzzleSelect->highlight.Hide();
    if (!m_PuzzleSelect->sliding) m_PuzzleSelect->OnMouseMove(x, y);
}

void Playing::PuzzleSelectorClick(int x, int y) {
    if (m_PuzzleSelect != nullptr) m_PuzzleSelect->OnClick(KrPoint{leftPressX, leftPressY}, KrPoint{x, y});
}

std::optional<KrPoint> Playing::PointerForCombo() {
    if (!CanAcceptInput()) return std::nullopt;
    KrPoint p{};
    if (!TheApp().GetMousePos(&p.x, &p.y)) return std::nullopt;
    return p;
}

bool Playing::GuideBlocksInput() {
    const FactoryGuide* guide = TheApp().m_pFactoryGuide;
    return guide != nullptr && guide->IsShown();
}

void Playing::GameOverClick(int x, int y) { EndGameOver(x, y); }

// The board as it is before the pick-up and the level score; a board text
// of any other length than the writer's 150 characters is kept as empty.
void Playing::AddPuzzleUndoRecord() {
    PuzzleUndoRecord record;
    std::string text = BoardToText();
    // The length is six rows of 25 characters: six cells of four characters and a line break. The
    // record is pushed even when its board stays empty, so each pick-up in Puzzle adds one.
    if (text.size() == 150) record.board = std::move(text);
    record.levelScore = m_LevelScore;
    m_UndoHistory.push_back(std::move(record));
}

void Playing::TakeMoveSnapshot() { SaveMoveSnapshot(); }

void Playing::CancelMove() { UndoMove(); }
