/*
 * Turns a file name into the pieces' sound handle and passes the request on to it, after telling
 * the observer.
 */
#include "game/screen/vessel_sounds.h"

#include <utility>

#include "game/pieces/tuzzle_effects.h"
#include "sound/sound_handle.h"

namespace VesselSounds {
namespace {

// A static inside the function is built on first use, so it exists whenever a caller needs it.
std::function<void(const std::string&, Action, int)>& Observer() {
    static std::function<void(const std::string&, Action, int)> observer;
    return observer;
}

void Tell(const char* file, Action action, int value) {
    if (Observer()) Observer()(file, action, value);
}

}  // namespace

void PlayOnce(const char* file) {
    Tell(file, Action::kPlayOnce, 0);
    Pieces::PlayOnce(Pieces::SoundNamed(file));
}

void Stop(const char* file) {
    Tell(file, Action::kStop, 0);
    // The observer has already been told, so it sees the request even when the file has no handle.
    if (SoundHandle* sound = Pieces::SoundNamed(file)) sound->Stop();
}

void SetFrequency(const char* file, int hertz) {
    Tell(file, Action::kFrequency, hertz);
    if (SoundHandle* sound = Pieces::SoundNamed(file)) sound->SetFrequency(static_cast<unsigned>(hertz));
}

void SetObserver(std::function<void(const std::string&, Action, int)> observer) { Observer() = std::move(observer); }

}  // namespace VesselSounds
