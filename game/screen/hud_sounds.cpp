/*
 * Turns a display's request for a sound into a call on a sound handle. Request tells the observer
 * first, then takes the handle set for that sound or looks one up by its file, and does nothing
 * more when neither exists. The handles and the observer are shared by the whole process and stay
 * until replaced.
 */
#include "game/screen/hud_sounds.h"

#include <array>
#include <cstddef>
#include <utility>

#include "game/pieces/tuzzle_effects.h"
#include "sound/sound_handle.h"

namespace Hud {
namespace {

// Indexed by the Sound value, so the order must follow the enum's; a sound added there without a
// file here would get a null name.
constexpr std::array<const char*, static_cast<std::size_t>(Sound::kCount)> kFiles = {
    "states/playing/timer/cover_close.ogg", "states/playing/timer/cover_open.ogg",
    "states/playing/timer/paused.ogg",      "states/playing/timer/tick1.ogg",
    "states/playing/timer/tick2.ogg",       "states/playing/timer/tick3.ogg",
    "states/playing/frenzy/coin.ogg",       "states/playing/frenzy/ready.ogg",
    "states/playing/frenzy/set.ogg",        "states/playing/frenzy/go.ogg"};

std::array<SoundHandle*, static_cast<std::size_t>(Sound::kCount)>& Handles() {
    static std::array<SoundHandle*, static_cast<std::size_t>(Sound::kCount)> handles{};
    return handles;
}

std::function<void(Sound, SoundAction)>& Observer() {
    static std::function<void(Sound, SoundAction)> observer;
    return observer;
}

}  // namespace

void SetSound(Sound which, SoundHandle* handle) {
    if (which >= Sound::kCount) return;
    Handles()[static_cast<std::size_t>(which)] = handle;
}

void SetSoundObserver(std::function<void(Sound, SoundAction)> observer) { Observer() = std::move(observer); }

void Request(Sound which, SoundAction action) {
    if (which >= Sound::kCount) return;
    // Told before the handle is looked up, so a request is seen even when there is nothing to play
    // it.
    if (Observer()) Observer()(which, action);
    const auto index = static_cast<std::size_t>(which);
    SoundHandle* handle = Handles()[index];
    if (handle == nullptr) handle = Pieces::SoundNamed(kFiles[index]);
    if (handle == nullptr) return;
    switch (action) {
        case SoundAction::kPlayOnce: handle->Play(SoundHandle::kKeepVolume, SoundHandle::kKeepPan, false); break;
        case SoundAction::kRestartLoop: handle->RestartLoop(); break;
        case SoundAction::kStop: handle->Stop(); break;
    }
}

}  // namespace Hud
