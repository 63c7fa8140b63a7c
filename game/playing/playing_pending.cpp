// Bodies of the in-game screen's operations whose own files are still
// being written.  Whoever writes one of them in its own file removes it
// here.

#include "game/playing/playing.h"

