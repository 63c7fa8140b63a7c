/*
 * Drives a short-lived sprite by countdown: Start sets the state, each Update derives visibility,
 * scale and height from the life left, and Draw applies them to the image.
 */
#include "game/frontend/construction_bit.h"

#include <cmath>

ConstructionBit::ConstructionBit(int layer) : GameSprite(layer, true), image_(31) {}

ConstructionBit::~ConstructionBit() = default;

void ConstructionBit::Start(double startX, double startY, double risePerUpdate, std::int32_t lifeLength) {
    finished = false;
    visibility = 100;
    swell = 0.8;
    lifeLeft = lifeLength;
    life = lifeLength;
    x = startX;
    y = startY;
    rise = risePerUpdate;
}

void ConstructionBit::Update() {
    // Also keeps the division below from a zero life. A life of 50 finishes on the 51st update.
    if (lifeLeft <= 0 || life <= 0) {
        finished = true;
        return;
    }
    --lifeLeft;
    const double p = 1.0 - static_cast<double>(lifeLeft) / life;
    visibility = static_cast<std::int32_t>(100.0 - 100.0 * p);
    // Both branches meet at 1.0 when p is 0.2; p = 0.05 gives 0.9, and the end 0.8.
    swell = p < 0.2 ? std::sqrt(p / 0.2) * 0.2 + 0.8 : 1.0 - (p - 0.2) / 0.8 * 0.2;
    y -= rise;
}

void ConstructionBit::Draw(Pyxa::Graphics& g) {
    if (!image_.HasImage()) return;
    if (visibility >= 0 && visibility <= 100) image_.SetTransparency(100 - visibility);
    image_.SetUniformScale(swell);
    image_.SetCenter(static_cast<int>(x), static_cast<int>(y));
    image_.Draw(g);
}
