#pragma once
// The highscore screen (state 6).  Game over stores the rank the game's
// score took in its table and switches here; the next update shows that
// table with the rank marked, and the screen then goes on to the town.
// Escape goes to the town at once.

#include <cstdint>

#include "engine/overlays/kr_overlay.h"
#include "game/app/kr_game_app.h"

class HighscoreState : public KrGameApp::State {
public:
    static constexpr const char* kBackground = "States/HIGHSCORE/highscore_888.jpg";
    // The dialog's top edge.
    static constexpr int kDialogTop = 44;

    HighscoreState();
    ~HighscoreState() override;

    // Takes the background the loading list loaded.
    void Init() override;
    void Enter() override;
    void Leave(int next) override;
    // Shows the pending rank's table once (a modal dialog), then the town.
    void Tick() override;
    void HandleKey(int keyCode) override;

    // The table page for a game: 1 for Karma, else 0; plus 2 for Expert.
    static int PageFor(int gameType, bool expert);

    // Set by game over before switching here; -1: no rank to show.
    std::int32_t pendingRank = -1;

    KrOverlay& Background() { return background_; }

private:
    KrOverlay background_;
};
