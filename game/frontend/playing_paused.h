#pragma once
// The pause screen (state 4), shown over the running game without leaving
// it.  Its screen is not built yet.

#include "game/app/kr_game_app.h"

class PlayingPaused : public KrGameApp::Substate {};
