#pragma once
// The highscore screen (state 6).  Its screen is not built yet.

#include "game/app/kr_game_app.h"

class HighscoreState : public KrGameApp::State {};
