// The emitter: random starts from its parameter block, the emission
// schedule and the recycling of dead particles; and the particle system
// that holds emitters.

#include <algorithm>

#include "engine/effects/particle_batch.h"
#include "engine/effects/particle_system.h"
#include "foundation/math/kr_math.h"
#include "platform/random.h"

namespace {

// A fresh draw between low and high: low + u x (high - low), u in 0..1.
double Between(double low, double high) {
    // The cast keeps the division in floating point, so u can take values between 0 and 1.
    const double u = platform::Random() / static_cast<double>(platform::kRandomMax);
    return low + u * (high - low);
}

}  // namespace

void KrEmitter::InitParticle(KrParticle& particle) {
    const EmitterParams& p = params;
    ParticleState& s = particle.state;
    // Each draw advances the shared generator, so adding, dropping or reordering draws changes
    // what a seeded run shows. Radius and angle are drawn in every spread mode, even where one
    // goes unused.
    const int r = RandomInt(0, p.spread);
    const int angle = RandomInt(0, 360);
    s.x = x;
    s.y = y;
    switch (p.spreadMode) {
        case 0:
            s.x = x + FixedSin(angle, r);
            // The sine of angle + 90 is the cosine of angle, so the two offsets together lie on a
            // circle of radius r.
            s.y = y + FixedSin(angle + 90, r);
            break;
        case 1:
            s.x = (platform::Random() & 1) ? x + r : x - r;
            break;
        case 2:
            s.y = (platform::Random() & 1) ? y + r : y - r;
            break;
        default:
            break;
    }
    if (p.randomFrame) {
        const int tiles = particle.strip != nullptr ? particle.strip->GetTileCount() : 1;
        // A missing strip or a tile count of 0 leaves the range 0 to 0, which gives frame 0.
        s.frame = RandomInt(0, std::max(tiles, 1) - 1);
    }
    s.vx = Between(p.low.vx, p.high.vx);
    s.vy = Between(p.low.vy, p.high.vy);
    s.ax = Between(p.low.ax, p.high.ax);
    s.ay = Between(p.low.ay, p.high.ay);
    // Equal rotation bounds mean a fixed angle: with both at 90 and drot from -9 to 9, the
    // particle stays at 90 and the drot range is ignored.
    if (p.low.rot == p.high.rot) {
        s.rot = p.low.rot;
        s.drot = 0;
    } else {
        s.rot = Between(p.low.rot, p.high.rot);
        s.drot = Between(p.low.drot, p.high.drot);
    }
    s.life = s.lifeTotal = RandomInt(p.low.life, p.high.life);
    s.alpha = RandomInt(p.low.alpha, p.high.alpha);
    s.sx = Between(p.low.sx, p.high.sx);
    s.sy = p.uniformScale ? s.sx : Between(p.low.sy, p.high.sy);
    s.dsx = Between(p.low.dsx, p.high.dsx);
    s.dsy = p.uniformScale ? s.dsx : Between(p.low.dsy, p.high.dsy);
}

// Dead particles are restarted in place before new ones are cloned: with a count of 5 and two
// dead, two are reused and three appended.
void KrEmitter::Emit() {
    int left = params.count;
    for (auto& particle : particles_) {
        if (left <= 0) return;
        if (particle->IsAlive()) continue;
        InitParticle(*particle);
        --left;
    }
    if (!prototype_) return;
    for (; left > 0; --left) {
        std::unique_ptr<KrParticle> particle = prototype_->Clone();
        InitParticle(*particle);
        particles_.push_back(std::move(particle));
    }
}

void KrEmitter::Update() {
    EmitterParams& p = params;
    if (p.timer != 0 || p.loop) {
        p.timer += p.loop ? 1 : -1;
        const bool burst = !p.loop && p.timer == 0 && p.burstAtEnd;
        // The period test guards the modulo against 0. A one-shot timer of 10 with period 5 emits
        // at 5 and at 0; burstAtEnd matters only when the period is 0, since 0 is a multiple of
        // any other.
        if (burst || (p.period != 0 && p.timer % p.period == 0)) {
            Emit();
            if (p.loop) p.timer = 0;
        }
    }
    // Read after the timer step and any emission, so dead particles go in the same update that
    // runs the timer out. Until then they stay for Emit to reuse.
    const bool finished = IsFinished();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < particles_.size(); ++i) {
        std::unique_ptr<KrParticle>& particle = particles_[i];
        if (particle->IsAlive())
            particle->Update();
        else if (finished)
            continue;  // dropped below
        // Closes gaps without changing the draw order: if the second of four is dropped, the third
        // and fourth move down one and the resize cuts the list to three.
        if (kept != i) particles_[kept] = std::move(particle);
        ++kept;
    }
    particles_.resize(kept);
}

void KrEmitter::Draw(Pyxa::Graphics& g) {
    KrParticleBatch batch(g);
    AddParticlesTo(batch);
    // The batch has no destructor that draws, so without this call the sprites still queued would
    // not appear.
    batch.Finish();
}

void KrEmitter::AddParticlesTo(KrParticleBatch& batch) {
    for (auto& particle : particles_) batch.Add(*particle);
}

void KrEmitter::ClearParticles() {
    particles_.clear();
    // A one-shot emitter now counts as finished and the system's next Update removes it; a looping
    // one starts a new period.
    params.timer = 0;
}

KrParticleSystem::~KrParticleSystem() { RemoveAllEmitters(); }

KrEmitter* KrParticleSystem::AddEmitter(const KrParticle& prototype, const KrEmitter& preset,
                                        KrParticleSystem& system, KrTiledOverlay* strip, int x, int y) {
    std::unique_ptr<KrEmitter> emitter = preset.Clone();
    emitter->x = x;
    emitter->y = y;
    std::unique_ptr<KrParticle> own = prototype.Clone();
    own->strip = strip;
    emitter->SetPrototype(std::move(own));
    system.emitters_.push_back(std::move(emitter));
    // The pointer survives growth of the list, as the emitter itself does not move, but dies once
    // the system removes the emitter.
    return system.emitters_.back().get();
}

void KrParticleSystem::Update() {
    std::erase_if(emitters_, [](const std::unique_ptr<KrEmitter>& e) {
        return e->IsFinished() && e->ParticleCount() == 0;
    });
    // An emitter may add emitters while it updates: index, not iterators.
    for (std::size_t i = 0; i < emitters_.size(); ++i) emitters_[i]->Update();
}

void KrParticleSystem::Draw(Pyxa::Graphics& g) {
    KrParticleBatch batch(g);
    for (auto& emitter : emitters_) {
        if (emitter->DrawsParticlesOnly()) {
            emitter->AddParticlesTo(batch);
            continue;
        }
        // Keeps the order of drawing, and empties the waiting list that a batch inside the
        // emitter's own Draw would share.
        batch.Finish();
        emitter->Draw(g);
    }
    batch.Finish();
}

void KrParticleSystem::RemoveAllEmitters() {
    for (auto& emitter : emitters_) emitter->ClearParticles();
    emitters_.clear();
}

std::size_t KrParticleSystem::LiveParticleCount() const {
    std::size_t n = 0;
    for (const auto& emitter : emitters_)
        for (const auto& particle : emitter->Particles()) n += particle->IsAlive() ? 1 : 0;
    return n;
}
