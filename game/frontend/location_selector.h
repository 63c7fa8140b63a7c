#pragma once
// The outline over a play location in the town: lit while the mouse is on
// it, fading out over 20 updates when the mouse leaves, and flying to the
// location panel (shrinking and fading) when the location is selected.

#include <cstdint>

#include "engine/overlays/kr_overlay.h"

class LocationSelector : public KrOverlay {
public:
    static constexpr int kFadeUpdates = 20;
    static constexpr int kFlightUpdates = 50;
    static constexpr int kTargetX = 659;
    static constexpr int kTargetY = 505;

    LocationSelector();

    // Drawn only while hovered or fading.
    void Draw(Pyxa::Graphics& g) override;
    // The mouse left it: fully lit, then the fade-out.
    void StartFade();
    // Selected: flies to the location panel (ignored during a flight).
    void StartFly();
    // One idle update of the town.
    void Update();

    bool IsFlying() const { return flight > 0; }
    // Whether the point lies on the place it outlines: its rectangle where
    // it stands at rest, also while it flies.
    bool HomeContains(int x, int y) const;

    bool hovered = false;
    std::int32_t fade = 0;
    std::int32_t flight = 0;
    std::int32_t homeX = 0, homeY = 0;
    std::int32_t startX = 0, startY = 0;
    std::int32_t targetX = 0, targetY = 0;
};
