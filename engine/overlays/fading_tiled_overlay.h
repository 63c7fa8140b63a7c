#pragma once
// A tiled overlay that can cross-fade from the tile it shows to another one
// over a number of engine updates.

#include <cstdint>

#include "engine/overlays/tiled_overlay.h"
#include "foundation/time/tick_count.h"

class KrFadingTiledOverlay : public KrTiledOverlay {
public:
    // Layer 31, no cross-fade, a fade time of 30 updates.
    KrFadingTiledOverlay();

    // Begins a cross-fade from the shown tile to tile, starting now.
    void CrossFadeTo(int tile);
    // Cancels a cross-fade and shows tile at once, opaque.
    bool SetTile(int tile) override;
    // While cross-fading: the shown tile with transparency p, the target
    // with 100 - p, p the share of the fade time passed; at 100 percent the
    // target becomes the shown tile.
    void Draw(Pyxa::Graphics& g) override;

    void SetFadeTime(int updates) { fadeTime_ = updates; }
    int FadeTime() const { return fadeTime_; }
    // -1 when no cross-fade runs.
    int TargetTile() const { return targetTile_; }

private:
    std::int32_t targetTile_ = -1;
    std::int32_t fadeTime_ = 30;
    KrTickCount fadeTimer_{true, true};
};
