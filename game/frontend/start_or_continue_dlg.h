#pragma once
// The question asked when the player starts a mode that has a saved game:
// CONTINUE it (kContinue), start a NEW GAME after confirming that the saved
// game will be lost (kNewGame), or CANCEL (also Escape).

#include <memory>

#include "engine/text/kr_font.h"
#include "engine/overlays/kr_overlay.h"
#include "game/app/dialog_kit.h"

class StartOrContinueDlg : public FancyDlg {
public:
    static constexpr int kCancel = 2;
    static constexpr int kNewGame = 9;
    static constexpr int kContinue = 10;
    static constexpr const char* kAreYouSure = "ARE YOU SURE?\n\nALL SAVED GAME INFORMATION\nWILL BE LOST";

    StartOrContinueDlg();
    ~StartOrContinueDlg() override;

    void Layout();
    void OnButtonReleased(EngineButton* button) override;

private:
    std::unique_ptr<KrMonoFont> labelFont_, textFont_, lowerShadow_;
    KrFont upperShadow_;
    KrOverlay title_{31}, decorLeft_{31}, decorRight_{31};
};
