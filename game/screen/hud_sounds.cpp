#include "game/screen/hud_sounds.h"

#include <array>
#include <cstddef>
#include <utility>

#include "sound/sound_handle.h"

namespace Hud {
namespace {

constexpr std::int32_t kKeepVolume = 1;
constexpr std::int32_t kKeepPan = 10001;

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
    if (Observer()) Observer()(which, action);
    SoundHandle* handle = Handles()[static_cast<std::size_t>(which)];
    if (handle == nullptr) return;
    switch (action) {
        case SoundAction::kPlayOnce: handle->Play(kKeepVolume, kKeepPan, false); break;
        case SoundAction::kRestartLoop: handle->RestartLoop(); break;
        case SoundAction::kStop: handle->Stop(); break;
    }
}

}  // namespace Hud
