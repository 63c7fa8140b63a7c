#pragma once
// A particle: a short-lived copy of one tile of a shared strip, moving,
// scaling, spinning and fading on its own (particle_system.h makes them in
// bursts and streams), and the particle kinds built on it.
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <type_traits>

#include "engine/overlays/tiled_overlay.h"

// A particle's motion and look; also the lower and upper bounds of an
// emitter's random ranges.
struct ParticleState {
    double x = 0, y = 0;      // position in pixels; the particle is drawn centred there
    double vx = 0, vy = 0;    // pixels per update
    double ax = 0, ay = 0;    // pixels per update squared
    double dsx = 0, dsy = 0;  // scale change per update
    double sx = 1, sy = 1;    // scale
    double rot = 0;           // degrees
    double drot = 0;          // degrees per update
    std::int32_t frame = 0;   // tile of the strip
    std::int32_t alpha = 100; // percent; drawn with transparency 100 - alpha when in 0..100
    std::int32_t life = 0;    // updates left
    std::int32_t lifeTotal = 0;

    // All zero but scale 1 and alpha 100.
    void Reset() { *this = ParticleState{}; }
};

class KrParticle {
public:
    KrParticle() = default;
    virtual ~KrParticle() = default;

    // One update of a live particle (nothing at life 0 or less): moves with
    // the old speed, then accelerates, spins, scales, drags and fades.
    virtual void Update();
    // Sets the shared strip up for this particle and draws it (nothing
    // without a strip).
    virtual void Draw(Pyxa::Graphics& g);
    // Sets the shared strip's scale, centre, transparency, tile, angle and
    // additive mode for this particle, as Draw does before drawing it.
    void SetUpStrip();
    // True when Draw is the one above, so that the particle may be drawn in
    // a batch with the others of its strip; kinds that draw otherwise (and
    // particle classes made without KrParticleKind) answer false.
    virtual bool DrawsAsTile() const { return false; }
    // A particle of the same kind with the same state, strip and flags.
    virtual std::unique_ptr<KrParticle> Clone() const = 0;

    bool IsAlive() const { return state.life > 0; }

    // The alpha of the life envelope for a share f of life used: rising as
    // 100 f^2 over the first tenth, 100 until nine tenths, then falling to 0.
    static int EnvelopeAlpha(double f);
    // The angle the strip is given for a rotation rot in degrees: whole
    // degrees within one turn, in thousandths.
    static int StripAngle(double rot);

    ParticleState state;
    KrTiledOverlay* strip = nullptr;  // not owned; shared by an emitter's particles
    bool drag = false;                // the speed falls by 0.1 every update
    bool envelope = false;            // alpha follows the life envelope
    bool additive = false;            // drawn with additive blending

protected:
    KrParticle(const KrParticle&) = default;
    KrParticle& operator=(const KrParticle&) = default;
};

// A particle kind: Clone copies the derived object.
template <class Derived>
class KrParticleKind : public KrParticle {
public:
    std::unique_ptr<KrParticle> Clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
    // A kind that declares its own Draw names it as a member of its class.
    bool DrawsAsTile() const override {
        return std::is_same_v<decltype(&Derived::Draw), void (KrParticle::*)(Pyxa::Graphics&)>;
    }
};
