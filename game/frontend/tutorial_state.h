#pragma once
// The self-playing tutorial (state 7).  Its screen is not built yet.

#include "game/app/kr_game_app.h"

class TutorialState : public KrGameApp::State {};
