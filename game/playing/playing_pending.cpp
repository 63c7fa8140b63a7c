// Bodies of the in-game screen's operations whose own files are still
// being written.  Whoever writes one of them in its own file removes it
// here.

#include "game/playing/playing.h"

void Playing::ShowCombo(int, int, int) {}
void Playing::ShowRockSmasherBonus(int, int, int, int) {}
void Playing::ResetComboCount() {}
void Playing::ShakeCauldra(float, SoundHandle*) {}
void Playing::ShowPopupImage(GameItem&) {}
