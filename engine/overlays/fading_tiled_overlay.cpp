/*
 * Cross-fades by drawing two tiles in one frame. CrossFadeTo only notes the target and restarts
 * the timer; Draw works out the progress and settles on the target when the time is up.
 */
#include "engine/overlays/fading_tiled_overlay.h"

KrFadingTiledOverlay::KrFadingTiledOverlay() : KrTiledOverlay(kBackLayer) {}

void KrFadingTiledOverlay::CrossFadeTo(int tile) {
    targetTile_ = tile;
    fadeTimer_.Restart();
}

bool KrFadingTiledOverlay::SetTile(int tile) {
    targetTile_ = -1;
    SetTransparency(0);
    return KrTiledOverlay::SetTile(tile);
}

void KrFadingTiledOverlay::Draw(Pyxa::Graphics& g) {
    if (targetTile_ != -1 && fadeTime_ > 0) {
        const std::uint32_t p = fadeTimer_.Elapsed() * 100u / static_cast<std::uint32_t>(fadeTime_);
        if (p < 100) {
            const int shown = GetCurrentTile();
            SetTransparency(static_cast<int>(p));
            KrTiledOverlay::Draw(g);
            // The base version is called because this class's own SetTile would cancel the fade.
            KrTiledOverlay::SetTile(targetTile_);
            SetTransparency(static_cast<int>(100 - p));
            KrOverlay::Draw(g);
            KrTiledOverlay::SetTile(shown);
            return;
        }
        KrTiledOverlay::SetTile(targetTile_);
        targetTile_ = -1;
        SetTransparency(0);
    }
    KrTiledOverlay::Draw(g);
}
