/*
 * Plugs handlers into the hooks of the play pieces, so that their requests for sounds, bursts and
 * debris end up in the application's own data. Bursts are chosen by name and become emitters in
 * the first particle system; debris is looked up in the image bank and becomes a sprite in the
 * object list. The handlers hold a reference to the application, so it must stay alive until
 * DisconnectGameServices has replaced them with empty ones.
 */
#include "game/frontend/game_services.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "engine/effects/particle_system.h"
#include "foundation/math/kr_math.h"
#include "game/app/overlays.h"
#include "game/frontend/award_popup.h"
#include "game/frontend/tuzzles.h"
#include "game/pieces/balloon.h"
#include "game/pieces/rockon_hooks.h"
#include "game/pieces/tuzzle_effects.h"
#include "game/screen/lil_rock.h"
#include "game/screen/particle_presets.h"
#include "game/screen/scaly_letters.h"
#include "game/screen/tube_drops.h"

namespace {

// One particle burst the pieces ask for by name, at (x, y), in a tuzzle's
// colour where the burst is made of glorp.
void BurstAt(Tuzzles& app, std::string_view name, int colour, int x, int y) {
    // A colour outside 0..7 is clamped so that it can index the droplet strips; bursts not made of
    // glorp ignore it. A name that matches no branch adds nothing.
    ParticlePrototypes& p = app.m_ParticlePrototypes;
    Overlays& bank = app.m_Overlays;
    KrParticleSystem& system = app.m_ParticleSystems[0];
    const std::size_t c = static_cast<std::size_t>(std::clamp(colour, 0, 7));
    const auto add = [&](const KrParticle& kind, const KrEmitter& preset, KrTiledOverlay& strip) {
        KrParticleSystem::AddEmitter(kind, preset, system, &strip, x, y);
    };
    if (name == "explosion") {
        add(p.m_ExplosionParticle, p.m_ExplosionEmitter, bank.Explode);
    } else if (name == "pulse") {
        add(p.m_StandardParticle, p.m_PulseEmitter, bank.SquarePulse);
    } else if (name == "fast_pulse") {
        add(p.m_AdditiveParticle, p.m_FastPulseEmitter, bank.SquarePulse);
    } else if (name == "flash") {
        add(p.m_AdditiveParticle, p.m_FlashEmitter, bank.Flash);
    } else if (name == "spray") {
        add(p.m_DropletParticle, p.m_SprayEmitter, bank.GlorpDroplet[c]);
    } else if (name == "glorp") {
        add(p.m_DropletParticle, p.m_SplashEmitter, bank.GlorpDroplet[c]);
    } else if (name == "splat") {
        add(p.m_DropletParticle, p.m_MedSplashEmitter, bank.GlorpDroplet[c]);
    } else if (name == "chomp") {
        add(p.m_DropletParticle, p.m_RockonChompSplashEmitter, bank.GlorpDroplet[c]);
    } else if (name == "scrub_stop") {
        add(p.m_DropletParticle, p.m_TinySplashEmitter, bank.GlorpDroplet[c]);
    } else if (name == "sparkle" || name == "coin") {
        add(p.m_AdditiveParticle, p.m_SparkleEmitter, bank.Sparkles);
    }
}

// Compares paths without regard to letter case and with both slashes equal, so "States\Rock.png"
// matches "states/rock.png".
bool SameFile(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto fold = [](char ch) {
            // tolower is undefined for negative values, which a plain char may hold, hence the
            // cast to unsigned char.
            return ch == '\\' ? '/' : static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        };
        if (fold(a[i]) != fold(b[i])) return false;
    }
    return true;
}

// The bank's strip a debris bit names, by member ("RockBit") or by file.
KrTiledOverlay* DebrisStrip(Overlays& bank, std::string_view name) {
    // The member name is tried first. Failing that, the first bank entry with the same file
    // decides, and the result is null if that entry is not a tiled strip.
    if (auto* strip = dynamic_cast<KrTiledOverlay*>(bank.Find(name))) return strip;
    for (const BankMember& member : BankMembers()) {
        if (SameFile(member.file, name)) return dynamic_cast<KrTiledOverlay*>(bank.Find(member.path));
    }
    return nullptr;
}

// A bit of debris flying off: a LILROCK of the bank's strip.
void LaunchDebris(Tuzzles& app, const Rockons::Bit& bit) {
    // A bit whose strip cannot be found is dropped before any sprite is created.
    KrTiledOverlay* strip = DebrisStrip(app.m_Overlays, bit.strip);
    if (strip == nullptr) return;
    auto* rock = new LILROCK();
    rock->Launch(strip, std::max(1, bit.strength), bit.x, bit.y);
    // A lifetime of 0 or less is passed on as -1, so 0 and -5 are treated alike.
    rock->block.life = bit.lifetime > 0 ? bit.lifetime : -1;
    rock->block.fade = bit.fading;
    rock->block.bounce = bit.bouncing;
    rock->block.bounceLine = bit.bounceLine;
    // The tiles loop only for a range that is not reversed: 3..3 loops, while 3..2 does not.
    rock->block.loop = bit.lastTile >= bit.firstTile;
    app.m_ObjectList.push_back(rock);
}

}  // namespace

// The sound, burst and debris handlers capture the application by reference; the award handler
// captures nothing and just forwards its arguments.
void ConnectGameServices(Tuzzles& app) {
    Pieces::SetSoundSource([&app](std::string_view file) { return app.FindLoadedSound(file); });
    Pieces::SetBurstSink([&app](std::string_view name, int colour, int x, int y) { BurstAt(app, name, colour, x, y); });
    Rockons::SetBitLauncher([&app](const Rockons::Bit& bit) { LaunchDebris(app, bit); });
    TubeCurves::Create(app);
    TubeDrops::InstallSliderSink();
    app.m_AwardPopup = [](const std::string& message, int index) { ShowAwardPopup(message, index); };
}

void ConnectLoadedPictures() {
    ScalyLetters::LoadImages();
    Balloon::Thought::LoadImages();
}

void DisconnectGameServices(Tuzzles& app) {
    Pieces::SetSoundSource({});
    Pieces::SetBurstSink({});
    Rockons::SetBitLauncher({});
    app.m_AwardPopup = {};
    TubeCurves::Delete(app);
}
