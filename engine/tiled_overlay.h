#pragma once
// An overlay whose image is a grid of tiles.

#include "engine/kr_overlay.h"

class KrTiledOverlay : public KrOverlay {
public:
    explicit KrTiledOverlay(int layer) : KrOverlay(layer) {}
};
