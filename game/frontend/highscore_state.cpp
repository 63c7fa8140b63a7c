/*
 * Shows a background picture and, when game over has left a rank in pendingRank, one modal score
 * dialog over it. Init shares or loads the picture, and Enter and Leave show and hide it. Tick
 * uses up the rank, picks the table page and switches to the town, while without a rank the screen
 * stays until Escape.
 */
#include "game/frontend/highscore_state.h"

#include <memory>

#include "game/app/tuzzles_base.h"
#include "game/frontend/highscores_dialog.h"
#include "game/pieces/playing_base.h"

namespace {

constexpr int kBackgroundLayer = 31;
constexpr int kEscape = 27;

}  // namespace

HighscoreState::HighscoreState() : background_(kBackgroundLayer) {}

HighscoreState::~HighscoreState() = default;

void HighscoreState::Init() {
    TuzzlesBase& app = TheApp();
    if (KrOverlay* art = app.FindLoadedArt(kBackground); art != nullptr && art->HasImage()) {
        background_.CopyAttributes(*art);
    } else {
        background_.LoadImage(kBackground);
    }
    // Set after the copy, so that the shared art's own layer and position cannot win.
    background_.SetLayer(kBackgroundLayer);
    background_.SetPos(0, 0);
}

void HighscoreState::Enter() {
    if (background_.IsShown()) return;
    background_.Enable();
    background_.Show();
}

void HighscoreState::Leave(int next) {
    (void)next;
    if (!background_.IsShown()) return;
    background_.Disable();
    background_.Hide();
}

int HighscoreState::PageFor(int gameType, bool expert) { return (gameType == kKarmaGame ? 1 : 0) + (expert ? 2 : 0); }

void HighscoreState::Tick() {
    const std::int32_t rank = pendingRank;
    // Cleared before the modal dialog runs, so the rank opens it only once even if Tick is called
    // again meanwhile.
    pendingRank = -1;
    if (rank == -1) return;
    TuzzlesBase& app = TheApp();
    const auto* playing = dynamic_cast<PlayingBase*>(app.GetState(kPlayingState));
    const int gameType = playing != nullptr ? playing->gameType : kArcadeGame;
    auto dialog = std::make_unique<HighscoresDlg>();
    dialog->Build(PageFor(gameType, app.m_Game.expert), rank);
    dialog->CenterHorizontally(kDialogTop);
    dialog->DoModal(0);
    KrGameApp::SwitchGameState(kVuzivedorState);
}

void HighscoreState::HandleKey(int keyCode) {
    if (keyCode == kEscape) KrGameApp::SwitchGameState(kVuzivedorState);
}
