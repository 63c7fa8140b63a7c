#pragma once
// State 5: a widget shown over the current state for a number of updates,
// then back to the state it was opened from.  Not built yet beyond what the
// table and the close request need.

#include <cstdint>

#include "framework/app/pyxa_app_base.h"
#include "game/app/kr_game_app.h"

class TimedModalState : public KrGameApp::Substate {
public:
    // Ends at once: the shown widget goes, the innermost modal loop ends and
    // the state it was opened from comes back.
    void End() {
        shownWidget = nullptr;
        if (Pyxa::PyxaAppBase::ModalNestingLevel() > 0) {
            if (KrGameApp* app = KrGameApp::Instance()) app->EndModalLoop();
        }
        KrGameApp::SwitchGameState(returnState);
    }

    Pyxa::Widget* shownWidget = nullptr;
    std::int32_t count = 0;
    std::int32_t returnState = 0;
};
