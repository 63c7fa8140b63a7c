/*
 * Tests the count before lowering it: a count of 2 gives the widget two updates, and the third
 * Tick ends the state.
 */
#include "game/frontend/timed_modal_state.h"

#include "framework/app/pyxa_app_base.h"

void TimedModalState::Tick() {
    if (count <= 0) {
        End();
        return;
    }
    --count;
    if (shownWidget != nullptr) shownWidget->Tick();
}

void TimedModalState::End() {
    shownWidget = nullptr;
    if (Pyxa::PyxaAppBase::ModalNestingLevel() > 0) {
        if (KrGameApp* app = KrGameApp::Instance()) app->EndModalLoop();
    }
    KrGameApp::SwitchGameState(returnState);
}
