#pragma once
// Particles: short-lived copies of one tile of a shared strip, each moving,
// scaling, spinning and fading on its own, made in bursts or streams by
// emitters.
//
// A KrParticleSystem is an overlay holding emitters; each KrEmitter owns its
// particles and a prototype it clones them from, and gives every new or
// reused particle a random start drawn from its parameter block.  Presets
// are emitter classes whose constructors fill the block; particle kinds are
// particle classes that set the three behaviour flags.  All randomness comes
// from the program's own generator (RandomInt and platform::Random), so a
// seeded run repeats exactly.
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/effects/particle.h"
#include "engine/overlays/kr_overlay.h"
#include "engine/overlays/tiled_overlay.h"

class KrParticleBatch;

// The parameter block of an emitter; presets fill it, clones copy it whole.
struct EmitterParams {
    // One-shot: updates left.  Looping: updates since the last emission.
    std::int32_t timer = 0;
    // Updates between emissions; 0 for none.
    std::int32_t period = 0;
    // Particles per emission.
    std::int32_t count = 0;
    // Radius in pixels around the emitter in which particles are born.
    std::int32_t spread = 0;
    // A one-shot emitter emits once more when its timer reaches 0.
    bool burstAtEnd = false;
    // Runs until removed.
    bool loop = false;
    // Each particle shows a random tile of its strip.
    bool randomFrame = false;
    // The y scale and its change copy the x ones.
    bool uniformScale = false;
    // 0 around a disc, 1 along x, 2 along y, other values none.
    std::uint8_t spreadMode = 0;
    ParticleState low;
    ParticleState high;

    EmitterParams() {
        low = ZeroState();
        high = ZeroState();
    }
    static ParticleState ZeroState() {
        ParticleState s;
        s.sx = s.sy = 0;
        s.alpha = 0;
        return s;
    }
};

class KrEmitter {
public:
    KrEmitter() = default;
    virtual ~KrEmitter() = default;

    // Gives a new or reused particle its random start (position by spread
    // mode, frame, speeds, rotation, life, alpha and scales); other fields
    // keep the particle's own values.
    virtual void InitParticle(KrParticle& particle);
    // Counts the timer, emits when due, then updates every live particle;
    // a finished emitter deletes its dead particles.
    virtual void Update();
    // Every particle, dead ones included, in list order, each exactly as its
    // own Draw draws it; runs of particles drawn as tiles of one strip go to
    // the framework as one sprite batch.
    virtual void Draw(Pyxa::Graphics& g);
    // Adds every particle to the batch, as Draw draws them.
    void AddParticlesTo(KrParticleBatch& batch);
    // True when Draw is the one above, so that a system may batch this
    // emitter's particles with the others'; presets that draw otherwise (and
    // emitter classes made without KrEmitterPreset) answer false.
    virtual bool DrawsParticlesOnly() const { return false; }
    // An emitter of the same preset with the same parameter block.
    virtual std::unique_ptr<KrEmitter> Clone() const = 0;

    // Deletes every particle and sets the timer to 0.
    void ClearParticles();
    // A one-shot emitter whose timer has run out.
    bool IsFinished() const { return !params.loop && params.timer == 0; }

    void SetPrototype(std::unique_ptr<KrParticle> prototype) { prototype_ = std::move(prototype); }
    KrParticle* Prototype() const { return prototype_.get(); }
    const std::vector<std::unique_ptr<KrParticle>>& Particles() const { return particles_; }
    std::size_t ParticleCount() const { return particles_.size(); }

    EmitterParams params;
    std::int32_t x = 0;
    std::int32_t y = 0;

protected:
    // A clone copies the parameter block and position, not the particles.
    KrEmitter(const KrEmitter& other) : params(other.params), x(other.x), y(other.y) {}
    KrEmitter& operator=(const KrEmitter&) = delete;

private:
    void Emit();

    std::unique_ptr<KrParticle> prototype_;
    std::vector<std::unique_ptr<KrParticle>> particles_;
};

class KrParticleSystem : public KrOverlay {
public:
    explicit KrParticleSystem(int layer = kBackLayer) : KrOverlay(layer) {}
    ~KrParticleSystem() override;

    // Starts an effect: a clone of the preset at (x, y) whose prototype is a
    // clone of the particle drawing from strip, appended to system.  The new
    // emitter, owned by the system.
    static KrEmitter* AddEmitter(const KrParticle& prototype, const KrEmitter& preset, KrParticleSystem& system,
                                 KrTiledOverlay* strip, int x, int y);

    // Once per update: finished emitters without particles go, then every
    // emitter updates in the order added.
    virtual void Update();
    // Every emitter in the order added; the particles of emitters that draw
    // only their particles go to the framework in shared batches.
    void Draw(Pyxa::Graphics& g) override;
    void RemoveAllEmitters();

    const std::vector<std::unique_ptr<KrEmitter>>& Emitters() const { return emitters_; }
    std::size_t LiveParticleCount() const;

private:
    std::vector<std::unique_ptr<KrEmitter>> emitters_;
};

// An emitter preset: Clone copies the derived object's parameter block and
// position through its copy constructor.
template <class Derived>
class KrEmitterPreset : public KrEmitter {
public:
    KrEmitterPreset() = default;
    std::unique_ptr<KrEmitter> Clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
    // A preset that declares its own Draw names it as a member of its class.
    bool DrawsParticlesOnly() const override {
        return std::is_same_v<decltype(&Derived::Draw), void (KrEmitter::*)(Pyxa::Graphics&)>;
    }

protected:
    KrEmitterPreset(const KrEmitterPreset& other) : KrEmitter(other) {}
};
