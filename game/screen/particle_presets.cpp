// The emitter presets' parameter blocks, the particle kinds' own rules and
// the two emitters that start their particles their own way.

#include "game/screen/particle_presets.h"

#include <algorithm>
#include <cmath>

#include "foundation/math/kr_math.h"
#include "framework/graphics/float_convert.h"
#include "game/app/tuzzles_base.h"
#include "platform/random.h"

namespace {

// Holds only the address and owns nothing, so the preset named here must stay alive until another
// one, or null, replaces it.
const SteamEmitter* g_steamSource = nullptr;

// The share of a particle's life used: 0 at birth, 1 at its end.
double AgeOf(const ParticleState& s) {
    // A total of zero or less counts as fully aged, which also keeps the division below away from
    // zero. With 150 of 200 updates left the age is 0.25.
    if (s.lifeTotal <= 0) return 1.0;
    return 1.0 - static_cast<double>(s.life) / static_cast<double>(s.lifeTotal);
}

// The fields every preset sets: timer, period, count, spread radius and
// mode, and the four flags.
void Emission(EmitterParams& p, int timer, int period, int count, bool burstAtEnd, bool loop, int spread,
              int spreadMode, bool randomFrame, bool uniformScale) {
    p.timer = timer;
    p.period = period;
    p.count = count;
    p.burstAtEnd = burstAtEnd;
    p.loop = loop;
    p.spread = spread;
    // The mode is stored in one byte; the presets here pass 0 or 1.
    p.spreadMode = static_cast<std::uint8_t>(spreadMode);
    p.randomFrame = randomFrame;
    p.uniformScale = uniformScale;
}

// Start scale and scale step, the same on both axes.
void Scales(EmitterParams& p, double lowScale, double highScale, double lowStep, double highStep) {
    SetParticleRange(p, &ParticleState::sx, lowScale, highScale);
    SetParticleRange(p, &ParticleState::sy, lowScale, highScale);
    SetParticleRange(p, &ParticleState::dsx, lowStep, highStep);
    SetParticleRange(p, &ParticleState::dsy, lowStep, highStep);
}

// A ring or flash that grows in place: no motion, alpha 0, one life.
void Ring(EmitterParams& p, double scale, double step, int life) {
    // Low and high are equal for scale, step and life, so nothing about a ring is left to chance.
    Scales(p, scale, scale, step, step);
    SetParticleRange(p, &ParticleState::life, life, life);
}

}  // namespace

// The member pointer picks the same field in the low and the high state. The two ends are stored
// as given, neither sorted nor checked, so callers pass the smaller one first.
void SetParticleRange(EmitterParams& p, double ParticleState::*field, double low, double high) {
    p.low.*field = low;
    p.high.*field = high;
}

// The type of the field pointer selects this overload, which is how alpha and life stay whole
// numbers.
void SetParticleRange(EmitterParams& p, std::int32_t ParticleState::*field, std::int32_t low, std::int32_t high) {
    p.low.*field = low;
    p.high.*field = high;
}

// ---- Particle kinds.

void SmokeParticle::Update() {
    if (!IsAlive()) return;
    // The base step runs first because it uses up one update of life, and the age below must
    // include that. Life 101 of 200 becomes 100, so a is 0.5 and alpha 29.
    KrParticle::Update();
    ParticleState& s = state;
    const double a = AgeOf(s);
    s.alpha = Pyxa::TruncToInt(100.0 - 100.0 * std::sqrt(a));
    // Scale is set from the age rather than stepped, so a preset's start scale lasts only until
    // the first update.
    s.sx = s.sy = 0.25 + 0.95 * a;
    s.vx = -a * a;
}

// Looks for the named preset first, then the application's prototype, and falls back to 0. Steam
// puffs call it on each update, so a change of strength shows at once in puffs already in the air.
// The emitter that made them can't be asked instead, since a clone's strength starts at 0.
int SteamParticle::CurrentStrength() {
    if (g_steamSource != nullptr) return g_steamSource->Strength();
    TuzzlesBase* app = TheAppOrNull();
    if (app != nullptr && app->m_pParticlePrototypes != nullptr)
        return app->m_pParticlePrototypes->m_SteamEmitter.Strength();
    return 0;
}

void SteamParticle::SetStrengthSource(const SteamEmitter* preset) { g_steamSource = preset; }

void SteamParticle::Update() {
    if (!IsAlive()) return;
    KrParticle::Update();
    ParticleState& s = state;
    const double a = AgeOf(s);
    s.sx = s.sy = 0.25 + 0.95 * a;
    // The length is taken before vx is overwritten, so vy / speed is the vertical share of the
    // present direction and the new vx stays within 4 a^2 either way. Velocity (-0.3, -0.4) at a =
    // 0.25 gives -0.4 x 4 x 0.0625 / 0.5 = -0.2.
    const double speed = std::hypot(s.vx, s.vy);
    s.vx = speed > 0 ? s.vy * 4.0 * a * a / speed : 0.0;
    // The peak runs from 40 at strength 0 to 80 at strength 8.
    const double e = (CurrentStrength() + 8) * 5.0;
    if (a < 0.4) {
        // Squaring the share makes the rise start gently: at a = 0.25 and strength 0 it is 40 x
        // 0.625^2 = 15.6, cut to 15.
        const double r = a / 0.4;
        s.alpha = Pyxa::TruncToInt(e * r * r);
    } else {
        s.alpha = Pyxa::TruncToInt(e * (1.0 - a));
    }
}

// ---- Presets.

SplashEmitter::SplashEmitter() {
    Emission(params, 1, 0, 10, true, false, 5, 0, false, true);
    SetParticleRange(params, &ParticleState::vx, -2.5, 2.5);
    SetParticleRange(params, &ParticleState::vy, -2.5, 2.5);
    Scales(params, 1, 1, -0.012, -0.01);
    SetParticleRange(params, &ParticleState::alpha, 100, 100);
    SetParticleRange(params, &ParticleState::life, 80, 120);
}

// The splash's constructor has already filled the block, so only the differences are written here;
// the single burst, the equal scaling and alpha 100 stay. The same holds for the three splash
// variants below.
SparkleEmitter::SparkleEmitter() {
    params.count = 2;
    params.spread = 15;
    params.randomFrame = true;
    SetParticleRange(params, &ParticleState::vx, 0, 0);
    SetParticleRange(params, &ParticleState::vy, -0.2, -0.05);
    Scales(params, 1, 1.2, 0, 0);
    SetParticleRange(params, &ParticleState::life, 125, 250);
}

TinySplashEmitter::TinySplashEmitter() {
    params.count = 5;
    SetParticleRange(params, &ParticleState::vx, -3, 3);
    SetParticleRange(params, &ParticleState::vy, -3, 3);
    Scales(params, 1, 1, -0.01, -0.005);
}

MedSplashEmitter::MedSplashEmitter() {
    params.count = 20;
    SetParticleRange(params, &ParticleState::vx, -2.8, 2.8);
    SetParticleRange(params, &ParticleState::vy, -2.8, 2.8);
    Scales(params, 1, 1, -0.01, -0.007);
}

BigSplashEmitter::BigSplashEmitter() {
    params.count = 25;
    SetParticleRange(params, &ParticleState::vx, -3.3, 3.6);
    SetParticleRange(params, &ParticleState::vy, -3, 2);
    // Downward is positive y, so this pulls the mostly upward throw back down.
    SetParticleRange(params, &ParticleState::ay, 0.02, 0.08);
    Scales(params, 1, 1, -0.007, -0.004);
}

ExplosionEmitter::ExplosionEmitter() {
    Emission(params, 1, 0, 200, true, false, 30, 0, true, true);
    SetParticleRange(params, &ParticleState::vx, -5, 5);
    SetParticleRange(params, &ParticleState::vy, -5, 5);
    Scales(params, 3, 3, 0.005, 0.005);
    SetParticleRange(params, &ParticleState::rot, 0, 180);
    SetParticleRange(params, &ParticleState::life, 80, 100);
}

SneezeEmitter::SneezeEmitter() {
    Emission(params, 1, 0, 100, true, false, 20, 0, true, true);
    SetParticleRange(params, &ParticleState::vx, -3, 3);
    SetParticleRange(params, &ParticleState::vy, -3, 3);
    Scales(params, 1, 2, -0.008, -0.008);
    SetParticleRange(params, &ParticleState::rot, 0, 180);
    SetParticleRange(params, &ParticleState::life, 50, 80);
}

DripEmitter::DripEmitter() {
    Emission(params, 1, 0, 1, true, false, 30, 0, false, false);
    SetParticleRange(params, &ParticleState::vy, 0.7, 1);
    SetParticleRange(params, &ParticleState::ay, 0.06, 0.07);
    // Born as a point, it narrows and stretches into a streak.
    SetParticleRange(params, &ParticleState::dsx, -0.01, -0.01);
    // Set apart from the x step because Scales would give both axes the same one. The start scale
    // is left at 0.
    SetParticleRange(params, &ParticleState::dsy, 0.03, 0.03);
    SetParticleRange(params, &ParticleState::alpha, 100, 100);
    SetParticleRange(params, &ParticleState::life, 42, 47);
}

ShockwaveEmitter::ShockwaveEmitter() {
    Emission(params, 1, 0, 1, true, false, 0, 0, false, true);
    Ring(params, 0.2, 0.3, 200);
}

FlashEmitter::FlashEmitter() {
    Emission(params, 1, 0, 1, true, false, 0, 0, false, false);
    Ring(params, 1, 0.3, 10);
}

FlareEmitter::FlareEmitter() {
    Emission(params, 1, 0, 1, true, false, 0, 0, false, false);
    Ring(params, 0.5, 0.3, 20);
}

// Timer 30 with period 10 gives one ring on each of updates 10, 20 and 30.
PulseEmitter::PulseEmitter() {
    Emission(params, 30, 10, 1, true, false, 0, 0, false, false);
    Ring(params, 0.5, 0.03, 30);
}

// The timer ends on the first update, before the period of 10 can come round, so there is a single
// ring.
FastPulseEmitter::FastPulseEmitter() {
    Emission(params, 1, 10, 1, true, false, 0, 0, false, false);
    Ring(params, 0.5, 0.03, 30);
}

FastMedPulseEmitter::FastMedPulseEmitter() {
    Emission(params, 1, 10, 1, true, false, 0, 0, false, false);
    Ring(params, 0.2, 0.03, 30);
}

ShortPulseEmitter::ShortPulseEmitter() {
    Emission(params, 10, 5, 1, true, false, 0, 0, false, false);
    Ring(params, 0.85, 0.05, 15);
}

// Rings start at updates 50, 100, 150 and 200. Each lives 90 updates, longer than the gap of 50,
// so they overlap.
SlowPulseEmitter::SlowPulseEmitter() {
    Emission(params, 200, 50, 1, false, false, 0, 0, false, false);
    Ring(params, 0.5, 0.004, 90);
}

// Alpha stays 0 in the block; SmokeParticle works it out from the age.
SmokeEmitter::SmokeEmitter() {
    Emission(params, 1, 5, 4, false, true, 10, 0, false, true);
    SetParticleRange(params, &ParticleState::vy, -1.5, -0.3);
    Scales(params, 0.25, 0.25, 0.005, 0.01);
    SetParticleRange(params, &ParticleState::rot, 0, 180);
    SetParticleRange(params, &ParticleState::life, 120, 140);
}

// This block differs from the one SetStrength(0) makes, which multiplies the speeds by about 0.82.
SteamEmitter::SteamEmitter() {
    Emission(params, 1, 5, 2, false, true, 18, 0, false, true);
    SetParticleRange(params, &ParticleState::vx, -0.75, -0.15);
    SetParticleRange(params, &ParticleState::vy, -0.75, -0.15);
    Scales(params, 0, 0, 0.0025, 0.005);
    SetParticleRange(params, &ParticleState::rot, 0, 180);
    SetParticleRange(params, &ParticleState::life, 140, 160);
}

void SteamEmitter::SetStrength(std::uint32_t s) {
    // Clamping comes first, so the sums below see at most 8. A -1 passed in arrives as 4294967295
    // and also ends as 8.
    s = std::min<std::uint32_t>(s, 8);
    strength_ = static_cast<std::int32_t>(s);
    // The division drops the half, so strengths 4 and 5 both give 4 puffs.
    params.count = static_cast<std::int32_t>(s / 2 + 2);
    params.period = 5;
    // Adding 1 keeps the puffs moving at strength 0. At 8 the factor is sqrt(6), about 2.45, for
    // speeds from -1.84 to -0.37.
    const double b = std::sqrt((static_cast<double>(s) + 1.0) * 2.0 / 3.0);
    SetParticleRange(params, &ParticleState::vx, -0.75 * b, -0.15 * b);
    SetParticleRange(params, &ParticleState::vy, -0.75 * b, -0.15 * b);
    SetParticleRange(params, &ParticleState::dsx, 0.0025, 0.005);
    SetParticleRange(params, &ParticleState::dsy, 0.0025, 0.005);
}

WaterfallEmitter::WaterfallEmitter() {
    Emission(params, 1, 10, 4, false, true, 8, 1, false, true);
    SetParticleRange(params, &ParticleState::vy, 0.35, 0.35);
    Scales(params, 0.1, 0.1, 0, 0);
    SetParticleRange(params, &ParticleState::rot, 0, 180);
    SetParticleRange(params, &ParticleState::alpha, 20, 25);
    SetParticleRange(params, &ParticleState::life, 100, 120);
}

WaterfallMistEmitter::WaterfallMistEmitter() {
    Emission(params, 1, 5, 1, false, true, 9, 1, false, true);
    SetParticleRange(params, &ParticleState::vy, -0.025, -0.015);
    Scales(params, 1, 1.2, 0, 0);
    SetParticleRange(params, &ParticleState::rot, 0, 180);
    SetParticleRange(params, &ParticleState::alpha, 50, 100);
    SetParticleRange(params, &ParticleState::life, 160, 180);
}

// With no period, burst or loop, this emitter starts no particles by its own updates.
HintEmitter::HintEmitter() {
    params.timer = 1;
    params.period = 0;
    params.count = 1;
}

RockonChompSplashEmitter::RockonChompSplashEmitter() {
    Emission(params, 1, 0, 80, true, false, 0, 0, false, false);
}

// The block's ranges are not consulted here. Fields left unwritten keep what the particle brought
// from its prototype.
void RockonChompSplashEmitter::InitParticle(KrParticle& particle) {
    ParticleState& s = particle.state;
    s.x = x;
    s.y = y;
    s.ay = 0.1;
    // Draws a size in hundredths, then a side: 250 to 400 becomes 2.5 to 4.0, left or right. The
    // order of draws matters to seeded runs.
    const auto signedSpeed = [](int low, int high) {
        const double magnitude = RandomInt(low, high) / 100.0;
        return (platform::Random() & 1) ? magnitude : -magnitude;
    };
    if (platform::Random() & 1) {
        // A thin, fast drop that stretches sideways.
        s.sx = 0.1;
        s.sy = 0.15;
        s.vx = signedSpeed(250, 400);
        s.vy = RandomInt(-200, -160) / 100.0;
        s.dsx = 0.02;
        s.dsy = 0;
    } else {
        s.sx = s.sy = 0.2;
        s.vx = signedSpeed(100, 350);
        s.vy = RandomInt(-200, -160) / 100.0;
    }
    // Both must start equal, or the particle would be born with an age other than 0.
    s.life = s.lifeTotal = 40 + RandomInt(-10, 10);
}

// The timer stays at 0, so the first jets leave on update 3.
SprayEmitter::SprayEmitter() {
    params.loop = true;
    params.period = 3;
    params.count = 8;
}

void SprayEmitter::InitParticle(KrParticle& particle) {
    ParticleState& s = particle.state;
    s.x = x;
    s.y = y;
    int a = angle_ + RandomInt(-2, 2);
    if (platform::Random() & 1) a += 180;
    s.vx = FixedSin(a, 6);
    // Sine of a + 90 is the cosine of a. The angle passed can reach 354 + 2 + 180 + 90 = 626, well
    // past one turn.
    s.vy = FixedSin(a + 90, 6);
    s.sx = s.sy = 0.5;
    s.dsx = s.dsy = -0.003;
    s.life = s.lifeTotal = 100 + RandomInt(-10, 10);
    // Without a strip, or with an empty one, the count is taken as 1 and the frame is 0.
    const int tiles = particle.strip != nullptr ? particle.strip->GetTileCount() : 1;
    s.frame = RandomInt(0, std::max(tiles, 1) - 1);
}

void SprayEmitter::Update() {
    // Particles start at the old angle and the turn follows. The first jets use 12 and the last,
    // on update 60, use 354; that same update then reaches 360 and ends the loop.
    KrEmitter::Update();
    angle_ += 6;
    if (angle_ >= 360) params.loop = false;
}
