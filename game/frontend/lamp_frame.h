#pragma once
// The frame of eight lamps around a window of the factory map.  Lamps light
// one by one as the window's levels are done; a new lamp, or the whole
// frame, flashes: the highlight toggles with waits of 20, 19, ... 1 updates
// and ends off.

#include <cstdint>

#include "engine/overlays/toggle_frame_overlay.h"
#include "foundation/math/kr_rect.h"

class LampFrame : public FrameFlasher {
public:
    static constexpr int kLampIntensity = 100;
    static constexpr int kFrameIntensity = 80;

    // Starts a flash of the newest lamp or, with all, of the whole frame.
    // A flash already running keeps its wait and its on/off state.
    void StartFlash(bool all);
    // One update of the flashing.
    void Tick();

    std::int32_t flashStep = 0;
    std::int32_t flashPeriod = 0;
    std::int32_t flashCountdown = 0;
    bool flashOn = false;
    bool flashAll = false;
};

// The centre of the newest of n lit lamps (n = 1..8) with the frame's
// pieces laid out lamp by lamp: top-left, top, left, top-right,
// bottom-left, bottom, right, bottom-right; (0, 0) for any other n.
KrPoint FramePieceCentre(KrToggleFrameOverlay& frame, int lit);

// The destination takes the source frame's picture and its eight pieces
// with their tile grids.
void CopyFrame(KrToggleFrameOverlay& source, KrToggleFrameOverlay& destination);
