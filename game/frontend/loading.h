#pragma once
// The loading screen (state 2).  Placeholder until the loading screen is built.

#include "game/app/kr_game_app.h"

class Loading : public KrGameApp::State {
public:
    // The loading task list, on the framework's loading thread.
    void RunLoadingTasks() {}
    // On the main thread once the loading thread has finished: on to the title.
    void OnLoadingThreadCompleted() { KrGameApp::SwitchGameState(0); }
};
