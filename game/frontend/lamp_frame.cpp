/*
 * Runs the countdown that flashes a frame's lamps, and works out where each lamp sits. StartFlash
 * only arms the shared counters and sets a first highlight; the toggling happens in Tick, which
 * has to be called once per update. The two free functions keep no state and work on the overlays
 * passed in.
 */
#include "game/frontend/lamp_frame.h"

#include <algorithm>

void LampFrame::StartFlash(bool all) {
    flashStep = 1;
    flashPeriod = 20;
    flashAll = all;
    SetHighlight(Level(), all ? kFrameIntensity : kLampIntensity);
}

void LampFrame::Tick() {
    if (flashCountdown > 0) {
        --flashCountdown;
        return;
    }
    // Twenty toggles bring flashOn back to where it began, so a flash restarted while on would
    // finish on; this branch forces it off.
    if (flashPeriod == 0) {
        flashOn = false;
        SetHighlightAll(false);
        return;
    }
    // The wait takes the period before it shrinks. A wait of 20 puts the next toggle 21 updates
    // later, as the update that finds zero does the toggling.
    flashCountdown = flashPeriod;
    flashPeriod = std::max(0, flashPeriod - flashStep);
    flashOn = !flashOn;
    if (flashAll) {
        SetHighlightAll(flashOn);
    } else {
        // Clearing first leaves no highlight on an earlier lamp if Level() has changed since the
        // last toggle.
        SetHighlightAll(false);
        SetHighlight(flashOn ? Level() : 0, kLampIntensity);
    }
}

KrPoint FramePieceCentre(KrToggleFrameOverlay& frame, int lit) {
    if (lit < 1 || lit > KrToggleFrameOverlay::kParts) return KrPoint{0, 0};
    using F = KrToggleFrameOverlay;
    const auto w = [&](int part) { return frame.GetPart(part).ScaledWidth(); };
    const auto h = [&](int part) { return frame.GetPart(part).ScaledHeight(); };
    const int x = frame.GetX();
    const int y = frame.GetY();
    // The lamps in lighting order: the piece and its top-left corner.
    const struct {
        // Bottom and right edges lie flush with the outer side of their corners: a 10 high edge
        // beside a 40 high corner starts 30 below the corner's top.
        int part;
        KrPoint at;
    } lamps[F::kParts] = {
        {F::kTopLeft, {x, y}},
        {F::kTopEdge, {x + w(F::kTopLeft), y}},
        {F::kLeftEdge, {x, y + h(F::kTopLeft)}},
        {F::kTopRight, {x + w(F::kTopLeft) + w(F::kTopEdge), y}},
        {F::kBottomLeft, {x, y + h(F::kTopLeft) + h(F::kLeftEdge)}},
        {F::kBottomEdge,
         {x + w(F::kBottomLeft), y + h(F::kTopLeft) + h(F::kLeftEdge) + h(F::kBottomLeft) - h(F::kBottomEdge)}},
        {F::kRightEdge, {x + w(F::kTopLeft) + w(F::kTopEdge) + w(F::kTopRight) - w(F::kRightEdge), y + h(F::kTopRight)}},
        {F::kBottomRight, {x + w(F::kTopLeft) + w(F::kTopEdge), y + h(F::kTopRight) + h(F::kRightEdge)}},
    };
    const auto& lamp = lamps[lit - 1];
    return KrPoint{lamp.at.x + w(lamp.part) / 2, lamp.at.y + h(lamp.part) / 2};
}

void CopyFrame(KrToggleFrameOverlay& source, KrToggleFrameOverlay& destination) {
    destination.CopyImageFrom(source);
    // Parts count from 1 to kParts inclusive.
    for (int i = 1; i <= KrToggleFrameOverlay::kParts; ++i) {
        KrTiledOverlay& from = source.GetPart(i);
        KrTiledOverlay& to = destination.GetPart(i);
        to.CopyAttributes(from);
        to.SetTiles(from.GetTileCount(), from.GetRows(), from.GetColumns());
    }
}
