#pragma once
// The sounds of the heads-up displays (counters, timer and its covers).
// The application hands over its loaded handles once; a display asks for a
// sound by name and action.  Tests watch the requests instead.

#include <functional>

class SoundHandle;

namespace Hud {

enum class Sound { kCoverClose, kCoverOpen, kPaused, kTick1, kTick2, kTick3, kCoin, kReady, kSet, kGo, kCount };
enum class SoundAction { kPlayOnce, kRestartLoop, kStop };

// The handle of a sound (null: silent).
void SetSound(Sound which, SoundHandle* handle);
// Every request goes to the observer too (null: none).
void SetSoundObserver(std::function<void(Sound, SoundAction)> observer);

// Plays once (volume kept, pan unchanged), restarts looping, or stops.
void Request(Sound which, SoundAction action);

}  // namespace Hud
