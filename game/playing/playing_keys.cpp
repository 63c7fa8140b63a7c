// The in-game screen's keys: Ctrl+Z clicks the puzzle undo button, Escape
// ends the game over or opens the in-game menu; every other key is ignored,
// and every key while the factory guide is shown.

#include "engine/app/engine_key_codes.h"
#include "game/app/tuzzles_base.h"
#include "game/playing/playing.h"

namespace {

constexpr int kCtrlZ = 0x25A;
constexpr int kLetterZ = 0x5A;
constexpr int kEscape = 27;

}  // namespace

void Playing::HandleKey(int key) {
    if (gameType == kFactoryGame && FactoryGuideShown()) return;
    TuzzlesBase& app = TheApp();
    const bool ctrlZ = key == kCtrlZ || (key == kLetterZ && app.IsKeyDown(engine_keys::kCtrl) &&
                                         !app.IsKeyDown(engine_keys::kShift));
    if (ctrlZ) {
        if (m_UndoButton.inputEnabled) app.PostButtonRelease(&m_UndoButton);
        return;
    }
    if (key != kEscape) return;
    if (app.m_Game.gameOver) {
        EndGameOverByKey();
    } else {
        app.PostButtonRelease(&m_MenuButton);
    }
}
