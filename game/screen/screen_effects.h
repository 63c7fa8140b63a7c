#pragma once
// The one-shot sounds and particle bursts of the play screen's popups and
// machines.  Sounds are the loading list's handles (Pieces::SoundNamed),
// played once with the stored volume and pan; bursts go to one of the
// application's four particle systems with one of its emitter presets and
// particle kinds.  Without an application (tests, tools) nothing plays or
// shows.  A test may take the requests instead: while it does, none reaches
// the application (whose particle systems would otherwise keep pictures the
// test owns).

#include <functional>
#include <string>
#include <string_view>

class KrTiledOverlay;

namespace ScreenEffects {

// The emitter presets and particle kinds the play screen's displays use.
enum class Emitter { kSparkle, kPulse, kFastPulse, kTinySplash };
enum class Particle { kStandard, kAdditive, kDroplet };

struct BurstRequest {
    int system = 0;  // the application's particle system, 0..3
    Emitter emitter = Emitter::kSparkle;
    Particle particle = Particle::kStandard;
    const KrTiledOverlay* image = nullptr;
    int x = 0;
    int y = 0;
};

// Plays a sound file of the loading list once.
void PlaySound(std::string_view file);
// Starts a burst; nothing for a system outside 0..3.
void Burst(const BurstRequest& request);

// Tests take the requests instead of the application (null: the application
// gets them again).
void SetSoundObserver(std::function<void(const std::string&)> observer);
void SetBurstObserver(std::function<void(const BurstRequest&)> observer);

}  // namespace ScreenEffects
