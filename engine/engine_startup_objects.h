#pragma once
// The engine's process-wide objects built before the program's entry point,
// after the foundation's, in this order (destroyed in reverse at exit):
//   1. the dialog mouse overlay (a tiled overlay on layer 31);
//   2. the default transform list and 3. the default lighting list (empty);
//   4. the screen-shake state;
//   5. the four sprite lists.

#include "engine/screen_shake.h"
#include "engine/sprite_lists.h"
#include "engine/tiled_overlay.h"

// Modal dialogs move it with the mouse.
KrTiledOverlay& DialogMouseOverlay();
KrTransformList& DefaultTransformList();
KrLightingEffectList& DefaultLightingList();
ScreenShake& TheScreenShake();
SpriteLists& TheSpriteLists();
