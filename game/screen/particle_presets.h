#pragma once
// The game's particle effects: emitter presets (emitters whose constructors
// fill the parameter block) and particle kinds (particles that fix the drag,
// life-envelope and additive flags, smoke and steam with a rule of their
// own).  The application keeps one of each in ParticlePrototypes for the
// whole run; a screen starts an effect with KrParticleSystem::AddEmitter,
// which clones a preset and a kind.  The prototypes never emit.
//
// Main thread only.

#include <cstdint>
#include <memory>

#include "engine/effects/particle_system.h"

// ---- Particle kinds.

// A particle kind with its three flags set and a fresh state.
template <class Derived>
class GameParticleKind : public KrParticleKind<Derived> {
protected:
    GameParticleKind(bool withDrag, bool withEnvelope, bool drawnAdditive) {
        this->state.Reset();
        this->drag = withDrag;
        this->envelope = withEnvelope;
        this->additive = drawnAdditive;
    }
};

class StandardParticle : public GameParticleKind<StandardParticle> {
public:
    StandardParticle() : GameParticleKind(false, true, false) {}
};
class AdditiveParticle : public GameParticleKind<AdditiveParticle> {
public:
    AdditiveParticle() : GameParticleKind(false, true, true) {}
};
class DropletParticle : public GameParticleKind<DropletParticle> {
public:
    DropletParticle() : GameParticleKind(true, true, false) {}
};
class DripParticle : public GameParticleKind<DripParticle> {
public:
    DripParticle() : GameParticleKind(false, true, false) {}
};
class SneezeParticle : public GameParticleKind<SneezeParticle> {
public:
    SneezeParticle() : GameParticleKind(true, true, false) {}
};
class ExplosionParticle : public GameParticleKind<ExplosionParticle> {
public:
    ExplosionParticle() : GameParticleKind(true, true, true) {}
};
class ShockwaveParticle : public GameParticleKind<ShockwaveParticle> {
public:
    ShockwaveParticle() : GameParticleKind(false, true, false) {}
};
class WaterfallParticle : public GameParticleKind<WaterfallParticle> {
public:
    WaterfallParticle() : GameParticleKind(false, false, false) {}
};
class WaterfallMistParticle : public GameParticleKind<WaterfallMistParticle> {
public:
    WaterfallMistParticle() : GameParticleKind(false, true, false) {}
};

// A smoke puff: after the base step it fades as 100 - 100 sqrt(age), grows
// from 0.25 to 1.2 and drifts left ever faster (x speed -age^2).
class SmokeParticle : public GameParticleKind<SmokeParticle> {
public:
    SmokeParticle() : GameParticleKind(false, true, false) {}
    void Update() override;
};

// A steam puff: grows like smoke, bends its path sideways with age and
// brightens to (steam strength + 8) x 5 over the first 40 % of its life,
// then fades linearly.  The strength is the application's steam preset's.
class SteamParticle : public GameParticleKind<SteamParticle> {
public:
    SteamParticle() : GameParticleKind(false, true, false) {}
    void Update() override;

    // The strength steam puffs read: the application's steam preset's, 0
    // without one.
    static int CurrentStrength();
    // Tests (and tools without an application) name the preset to read;
    // null goes back to the application's.
    static void SetStrengthSource(const class SteamEmitter* preset);
};

// ---- Emitter presets.

// Fills a preset's block: both ends of a double range / an int range.
void SetParticleRange(EmitterParams& p, double ParticleState::*field, double low, double high);
void SetParticleRange(EmitterParams& p, std::int32_t ParticleState::*field, std::int32_t low, std::int32_t high);

// One burst of 10 droplets on the first update.
class SplashEmitter : public KrEmitterPreset<SplashEmitter> {
public:
    SplashEmitter();
};
// The splash variants: the splash's block with a few fields changed.
class SparkleEmitter : public SplashEmitter {
public:
    SparkleEmitter();
    std::unique_ptr<KrEmitter> Clone() const override { return std::make_unique<SparkleEmitter>(*this); }
};
class TinySplashEmitter : public SplashEmitter {
public:
    TinySplashEmitter();
    std::unique_ptr<KrEmitter> Clone() const override { return std::make_unique<TinySplashEmitter>(*this); }
};
class MedSplashEmitter : public SplashEmitter {
public:
    MedSplashEmitter();
    std::unique_ptr<KrEmitter> Clone() const override { return std::make_unique<MedSplashEmitter>(*this); }
};
class BigSplashEmitter : public SplashEmitter {
public:
    BigSplashEmitter();
    std::unique_ptr<KrEmitter> Clone() const override { return std::make_unique<BigSplashEmitter>(*this); }
};

#define KR_SIMPLE_PRESET(Name)                  \
    class Name : public KrEmitterPreset<Name> { \
    public:                                     \
        Name();                                 \
    }

KR_SIMPLE_PRESET(ExplosionEmitter);
KR_SIMPLE_PRESET(SneezeEmitter);
KR_SIMPLE_PRESET(DripEmitter);
KR_SIMPLE_PRESET(ShockwaveEmitter);
KR_SIMPLE_PRESET(FlashEmitter);
KR_SIMPLE_PRESET(FlareEmitter);
KR_SIMPLE_PRESET(PulseEmitter);
KR_SIMPLE_PRESET(FastPulseEmitter);
KR_SIMPLE_PRESET(FastMedPulseEmitter);
KR_SIMPLE_PRESET(ShortPulseEmitter);
KR_SIMPLE_PRESET(SlowPulseEmitter);
KR_SIMPLE_PRESET(SmokeEmitter);
KR_SIMPLE_PRESET(WaterfallEmitter);
KR_SIMPLE_PRESET(WaterfallMistEmitter);
// The puzzle hint's emitter: timer 1, count 1, nothing else.
KR_SIMPLE_PRESET(HintEmitter);

#undef KR_SIMPLE_PRESET

// Two puffs every 5 updates for ever; SetStrength makes it stronger.
class SteamEmitter : public KrEmitterPreset<SteamEmitter> {
public:
    SteamEmitter();
    // A clone gets the block, not the strength (as a fresh preset: 0).
    SteamEmitter(const SteamEmitter& other) : KrEmitterPreset(other) {}

    // s of 8 and above (a negative number read unsigned included) counts as
    // 8: count s / 2 + 2 every 5 updates, speeds -0.75 b to -0.15 b on both
    // axes with b = sqrt((s + 1) x 2 / 3), scale step 0.0025 to 0.005.
    void SetStrength(std::uint32_t s);
    std::int32_t Strength() const { return strength_; }

private:
    std::int32_t strength_ = 0;
};

// The splash of a rock creature eating a tuzzle: 80 droplets in two kinds
// (thin fast ones and round slower ones) thrown up to either side.
class RockonChompSplashEmitter : public KrEmitterPreset<RockonChompSplashEmitter> {
public:
    RockonChompSplashEmitter();
    void InitParticle(KrParticle& particle) override;
};

// Two opposite jets of 8 droplets every 3 updates, turning by 18 degrees a
// time, 20 times; then the spray ends.
class SprayEmitter : public KrEmitterPreset<SprayEmitter> {
public:
    SprayEmitter();
    // A clone starts its turn at 0 (only the block is copied).
    SprayEmitter(const SprayEmitter& other) : KrEmitterPreset(other) {}

    void InitParticle(KrParticle& particle) override;
    void Update() override;
    std::int32_t Angle() const { return angle_; }

private:
    std::int32_t angle_ = 0;
};

// One prototype of every particle kind and emitter preset, in the order the
// application keeps them.
struct ParticlePrototypes {
    DropletParticle m_DropletParticle;
    SplashEmitter m_SplashEmitter;
    SparkleEmitter m_SparkleEmitter;
    RockonChompSplashEmitter m_RockonChompSplashEmitter;
    MedSplashEmitter m_MedSplashEmitter;
    TinySplashEmitter m_TinySplashEmitter;
    BigSplashEmitter m_BigSplashEmitter;
    DripEmitter m_DripEmitter;
    DripParticle m_DripParticle;
    StandardParticle m_StandardParticle;
    AdditiveParticle m_AdditiveParticle;
    FlashEmitter m_FlashEmitter;
    FlareEmitter m_FlareEmitter;
    PulseEmitter m_PulseEmitter;
    FastMedPulseEmitter m_FastMedPulseEmitter;
    FastPulseEmitter m_FastPulseEmitter;
    ShortPulseEmitter m_ShortPulseEmitter;
    SlowPulseEmitter m_SlowPulseEmitter;
    HintEmitter m_HintEmitter;
    SneezeEmitter m_SneezeEmitter;
    SneezeParticle m_SneezeParticle;
    ExplosionEmitter m_ExplosionEmitter;
    ExplosionParticle m_ExplosionParticle;
    SmokeEmitter m_SmokeEmitter;
    SteamEmitter m_SteamEmitter;
    SteamParticle m_SteamParticle;
    SmokeParticle m_SmokeParticle;
    SprayEmitter m_SprayEmitter;
    ShockwaveEmitter m_ShockwaveEmitter;
    ShockwaveParticle m_ShockwaveParticle;
    WaterfallEmitter m_WaterfallEmitter;
    WaterfallParticle m_WaterfallParticle;
    WaterfallMistEmitter m_WaterfallMistEmitter;
    WaterfallMistParticle m_WaterfallMistParticle;
};
