/*
 * Runs two update countdowns, set by StartFade and StartFly and spent in Update, where a fade goes
 * first and a flight waits until it ends.
 */
#include "game/frontend/location_selector.h"

LocationSelector::LocationSelector() : KrOverlay(31) {}

void LocationSelector::Draw(Pyxa::Graphics& g) {
    if (hovered || fade > 0) KrOverlay::Draw(g);
}

bool LocationSelector::HomeContains(int x, int y) const {
    const int left = IsFlying() ? homeX : GetX();
    const int top = IsFlying() ? homeY : GetY();
    return x >= left && y >= top && x < left + GetImageWidth() && y < top + GetImageHeight();
}

void LocationSelector::StartFade() {
    hovered = false;
    SetTransparency(0);
    fade = kFadeUpdates;
}

void LocationSelector::StartFly() {
    // A second start mid-flight would save the moving position as home, and the overlay would come
    // to rest there.
    if (flight > 0) return;
    flight = kFlightUpdates;
    homeX = GetX();
    homeY = GetY();
    startX = GetCenterX();
    startY = GetCenterY();
    targetX = kTargetX;
    targetY = kTargetY;
}

void LocationSelector::Update() {
    if (fade > 0) {
        --fade;
        // The first update after StartFade gives 5, the last gives 100.
        SetTransparency(100 - 5 * fade);
        return;
    }
    if (flight <= 0) {
        SetUniformScale(1.0);
        SetTransparency(0);
        return;
    }
    --flight;
    // q runs from 0.02 to 1; halfway, at flight 25, transparency is 35 and scale 0.55.
    const double q = 1.0 - static_cast<double>(flight) / kFlightUpdates;
    SetTransparency(100 - static_cast<int>(100.0 - 70.0 * q));
    SetUniformScale(1.0 - 0.9 * q);
    SetCenter(startX + static_cast<int>(q * (targetX - startX)), startY + static_cast<int>(q * (targetY - startY)));
    if (flight == 0) {
        SetUniformScale(1.0);
        SetPos(homeX, homeY);
    }
}
