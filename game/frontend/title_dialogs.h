#pragma once
// The title screen's dialogs, each made for one showing: the profile
// chooser, the new-profile name entry of PLAY, the trophy room, the
// highscores and the credits.  Main thread only.

#include <functional>

// Runs the profile chooser at y 85 (centred), over a dimmed screen when dim
// is set; playerChanged runs after every change of the current player.
void RunPlayersDialog(const std::function<void()>& playerChanged, int y = 85, bool dim = false);
// PLAY with no profile at all: the name entry centred on the screen over a
// dimmed screen; true when a profile was created (and is now selected).
bool RunNewPlayerDialog();
// The trophy room centred at y 37 over a dimmed screen.
int RunAwardsDialog();
// The browsing highscores at y 44.
int RunHighscoresDialog();
// The credits of "config\credits.ini", centred.
int RunCreditsDialog();
