#pragma once
// The in-game screen (state 3).  It stands in for the playing state until
// that is built; the state keeps the table whole.

#include "game/app/kr_game_app.h"

class Playing : public KrGameApp::State {};
