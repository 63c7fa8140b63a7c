#pragma once
// The town (state 8).  Its screen is not built yet.

#include "game/app/kr_game_app.h"

class Vuzivedor : public KrGameApp::State {};
