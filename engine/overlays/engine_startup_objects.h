#pragma once
// The engine's process-wide objects built before the program's entry point,
// after the foundation's, in this order (destroyed in reverse at exit):
//   1. the dialog mouse overlay (a tiled overlay on layer 31);
//   2. the default transform list and 3. the default lighting list (empty);
//   4. the screen-shake state (TheScreenShake, screen_shake.h);
//   5. the four sprite lists (TheSpriteLists, sprites/sprite_lists.h).
// Each layer builds its own, at an init priority that keeps this order.

#include "engine/overlays/tiled_overlay.h"

// Modal dialogs move it with the mouse.
KrTiledOverlay& DialogMouseOverlay();
KrTransformList& DefaultTransformList();
KrLightingEffectList& DefaultLightingList();
