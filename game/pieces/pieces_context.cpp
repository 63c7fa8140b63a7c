/*
 * Keeps one shared record of what the pieces need from the game around them, and answers from it.
 * Values set here win; without them the pointer warp, state index and image bank fall back to the
 * application. CurrentGrid picks the board on each call, so a state change takes effect at once.
 */
#include "game/pieces/pieces_context.h"

#include "engine/app/orvex_app.h"
#include "game/app/app_caches.h"
#include "game/app/kr_game_app.h"
#include "game/app/tuzzles_base.h"
#include "game/pieces/cauldra_grid.h"
#include "game/pieces/playing_base.h"

namespace Pieces {
namespace {

struct Context {
    PlayingBase* playing = nullptr;
    CauldraGrid* tutorialGrid = nullptr;
    std::function<int()> stateIndex;
    std::function<void(int, int)> warper;
    std::string loadFailure;
    Overlays* bank = nullptr;
};

Context& TheContext() {
    static Context context;
    return context;
}

// One grid shared by all callers that find no other; it is handed out mutable, so a change made to
// it stays.
CauldraGrid& NoGrid() {
    static CauldraGrid grid;
    return grid;
}

int CurrentStateIndex() {
    Context& c = TheContext();
    if (c.stateIndex) return c.stateIndex();
    return KrGameApp::GetGameStateIndex();
}

}  // namespace

PlayingBase* Playing() { return TheContext().playing; }
void SetPlaying(PlayingBase* playing) { TheContext().playing = playing; }
void SetTutorialGrid(CauldraGrid* grid) { TheContext().tutorialGrid = grid; }

// The tutorial grid is tested for null first, so without one the state index is never asked for.
CauldraGrid& CurrentGrid() {
    Context& c = TheContext();
    if (c.tutorialGrid != nullptr && CurrentStateIndex() == kTutorialStateIndex) return *c.tutorialGrid;
    if (c.playing != nullptr) return c.playing->grid;
    return NoGrid();
}

int SquareSize() { return CurrentGrid().square_size; }

// An empty function brings back the game application's own index.
void SetStateIndexSource(std::function<int()> source) { TheContext().stateIndex = std::move(source); }

void WarpPointer(int x, int y) {
    Context& c = TheContext();
    if (c.warper) {
        c.warper(x, y);
        return;
    }
    if (KrOrvexApp* app = KrGameApp::Instance()) app->SetMousePos(x, y);
}

void SetPointerWarper(std::function<void(int, int)> warper) { TheContext().warper = std::move(warper); }

Overlays* Bank() {
    if (Overlays* bank = TheContext().bank) return bank;
    TuzzlesBase* app = TheAppOrNull();
    return app != nullptr ? &app->m_Overlays : nullptr;
}

// Caches are released while the old bank is still the current one. Setting the same bank again
// keeps them.
void SetBank(Overlays* bank) {
    Context& c = TheContext();
    if (bank != c.bank) ReleaseBankCaches();
    c.bank = bank;
}

bool NoteLoadFailure(const std::string& reason) {
    std::string& failure = TheContext().loadFailure;
    if (failure.empty()) failure = reason;
    return false;
}

const std::string& LoadFailure() { return TheContext().loadFailure; }
void ClearLoadFailure() { TheContext().loadFailure.clear(); }

}  // namespace Pieces
