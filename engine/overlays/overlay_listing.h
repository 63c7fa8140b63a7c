#pragma once
// What the display shows, for the program's own screen checks: every shown
// overlay in the order DrawAll visits them (disabled ones too), so the last
// one is drawn over all the others.  Main thread only.

#include <vector>

class KrOverlay;

std::vector<KrOverlay*> ShownOverlaysInDrawOrder();
