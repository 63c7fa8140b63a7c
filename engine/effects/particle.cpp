// One particle: its update with drag and life envelope, and its draw
// through the emitter's shared strip.

#include <cmath>

#include "engine/effects/particle.h"
#include "framework/graphics/float_convert.h"

int KrParticle::EnvelopeAlpha(double f) {
    if (f < 0.1) return Pyxa::TruncToInt(100.0 * f * f);
    if (f <= 0.9) return 100;
    const double d = (f - 0.8) / 0.2;
    return Pyxa::TruncToInt(100.0 * (1.0 - d * d));
}

void KrParticle::Update() {
    ParticleState& s = state;
    if (s.life <= 0) return;
    --s.life;
    s.x += s.vx;
    s.y += s.vy;
    s.vx += s.ax;
    s.vy += s.ay;
    s.rot += s.drot;
    s.sx += s.dsx;
    s.sy += s.dsy;
    if (drag) {
        const double s2 = s.vx * s.vx + s.vy * s.vy;
        if (s2 == 0) {
            s.vx = 0;
            s.vy = 0;
        } else {
            const double d = std::sqrt(0.01 / s2);
            if (d > 1) {
                s.vx = 0;
                s.vy = 0;
            } else {
                s.vx -= d * s.vx;
                s.vy -= d * s.vy;
            }
        }
    }
    if (envelope) {
        // The share of life used, in floating point; a particle born without
        // a life total is at the end of its envelope.
        const double f = s.lifeTotal > 0 ? 1.0 - static_cast<double>(s.life) / static_cast<double>(s.lifeTotal) : 1.0;
        s.alpha = EnvelopeAlpha(f);
    }
}

void KrParticle::Draw(Pyxa::Graphics& g) {
    if (strip == nullptr) return;
    SetUpStrip();
    strip->Draw(g);
}

void KrParticle::SetUpStrip() {
    if (strip == nullptr) return;
    // The strip is shared: every attribute is set again for each particle.
    strip->SetScale(state.sx, state.sy);
    strip->SetCenter(Pyxa::TruncToInt(state.x), Pyxa::TruncToInt(state.y));
    // Setting the transparency readies the image's pixels as well.
    if (state.alpha >= 0 && state.alpha <= 100)
        strip->SetTransparency(100 - state.alpha);
    else
        strip->PrepareImageBits();
    strip->SetTile(state.frame);
    strip->SetAngle(StripAngle(state.rot));
    strip->SetAdditive(additive);
}

int KrParticle::StripAngle(double rot) {
    // Whole degrees, kept within one turn so the thousandths fit (most
    // particles already are, and need no division).
    const double degrees = std::trunc(rot);
    const double withinTurn = degrees > -360.0 && degrees < 360.0 ? degrees : std::fmod(degrees, 360.0);
    return Pyxa::TruncToInt(withinTurn) * 1000;
}
