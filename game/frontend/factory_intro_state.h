#pragma once
// The factory screen (state 1): the map of factory levels before a Factory
// game.  Its screen is not built yet; the state keeps the table whole.

#include "game/app/kr_game_app.h"

class FactoryIntroState : public KrGameApp::State {};
