/*
 * Sends each sound or particle burst either to an observer or to the running application. The two
 * observers live in function-local statics, and an empty one means the application is used. A
 * burst request carries small enum values, which are mapped here to the emitter and particle
 * prototypes the application holds before the emitter is added to the chosen system.
 */
#include "game/screen/screen_effects.h"

#include <cstddef>
#include <utility>

#include "engine/effects/particle_system.h"
#include "engine/overlays/tiled_overlay.h"
#include "game/app/tuzzles_base.h"
#include "game/pieces/tuzzle_effects.h"
#include "game/screen/particle_presets.h"

namespace ScreenEffects {
namespace {

std::function<void(const std::string&)>& SoundObserver() {
    // Built on first use and returned by reference, so the setter and PlaySound share one object.
    static std::function<void(const std::string&)> observer;
    return observer;
}

std::function<void(const BurstRequest&)>& BurstObserver() {
    static std::function<void(const BurstRequest&)> observer;
    return observer;
}

const KrEmitter& PresetOf(const ParticlePrototypes& p, Emitter e) {
    switch (e) {
        case Emitter::kSparkle: return p.m_SparkleEmitter;
        case Emitter::kPulse: return p.m_PulseEmitter;
        case Emitter::kFastPulse: return p.m_FastPulseEmitter;
        case Emitter::kTinySplash: return p.m_TinySplashEmitter;
    }
    // Reached when a value cast from an integer matches no enumerator; the caller still gets a
    // valid reference.
    return p.m_SparkleEmitter;
}

const KrParticle& KindOf(const ParticlePrototypes& p, Particle k) {
    switch (k) {
        case Particle::kStandard: return p.m_StandardParticle;
        case Particle::kAdditive: return p.m_AdditiveParticle;
        case Particle::kDroplet: return p.m_DropletParticle;
    }
    return p.m_StandardParticle;
}

}  // namespace

void SetSoundObserver(std::function<void(const std::string&)> observer) { SoundObserver() = std::move(observer); }
void SetBurstObserver(std::function<void(const BurstRequest&)> observer) { BurstObserver() = std::move(observer); }

void PlaySound(std::string_view file) {
    if (SoundObserver()) {
        SoundObserver()(std::string(file));
        return;
    }
    Pieces::PlayOnce(Pieces::SoundNamed(file));
}

void Burst(const BurstRequest& request) {
    // Tested ahead of the observer, so an observer gets just the requests whose system is in
    // range.
    if (request.system < 0 || request.system >= TuzzlesBase::kParticleSystemCount) return;
    if (BurstObserver()) {
        BurstObserver()(request);
        return;
    }
    TuzzlesBase* app = TheAppOrNull();
    if (app == nullptr || app->m_pParticlePrototypes == nullptr) return;
    const ParticlePrototypes& p = *app->m_pParticlePrototypes;
    KrParticleSystem::AddEmitter(KindOf(p, request.particle), PresetOf(p, request.emitter),
                                 app->m_ParticleSystems[static_cast<std::size_t>(request.system)],
                                 const_cast<KrTiledOverlay*>(request.image), request.x, request.y);
}

}  // namespace ScreenEffects
