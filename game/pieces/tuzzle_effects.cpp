/*
 * Routes the pieces' sound lookups and particle bursts through two replaceable callbacks, so the
 * pieces need not know who supplies either; while a callback is unset, a lookup gives null and a
 * burst does nothing.
 */
#include "game/pieces/tuzzle_effects.h"

#include "sound/sound_handle.h"

namespace Pieces {
namespace {
// A function-local static is constructed at its first use, so a setter may run during static
// initialisation.
std::function<SoundHandle*(std::string_view)>& Source() {
    static std::function<SoundHandle*(std::string_view)> source;
    return source;
}
std::function<void(std::string_view, int, int, int)>& BurstSink() {
    static std::function<void(std::string_view, int, int, int)> sink;
    return sink;
}
}  // namespace

SoundHandle* SoundNamed(std::string_view file) { return Source() ? Source()(file) : nullptr; }
void SetSoundSource(std::function<SoundHandle*(std::string_view)> source) { Source() = std::move(source); }

void PlayOnce(SoundHandle* sound) {
    if (sound != nullptr) sound->Play(SoundHandle::kKeepVolume, SoundHandle::kKeepPan, false);
}

void Burst(std::string_view preset, int colour, int x, int y) {
    if (BurstSink()) BurstSink()(preset, colour, x, y);
}

void SetBurstSink(std::function<void(std::string_view, int, int, int)> sink) { BurstSink() = std::move(sink); }

}  // namespace Pieces
