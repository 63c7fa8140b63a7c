#pragma once
// The sounds of the heads-up displays (counters, timer and its covers,
// start countdown).  A display asks for a sound and an action; the handle is
// the one set here, else the pieces' handle of the sound's file (the
// loading list's).  Tests watch the requests instead.

#include <functional>

class SoundHandle;

namespace Hud {

enum class Sound { kCoverClose, kCoverOpen, kPaused, kTick1, kTick2, kTick3, kCoin, kReady, kSet, kGo, kCount };
enum class SoundAction { kPlayOnce, kRestartLoop, kStop };

// The handle of a sound (null: the pieces' handle of its file).
void SetSound(Sound which, SoundHandle* handle);
// Every request goes to the observer too (null: none).
void SetSoundObserver(std::function<void(Sound, SoundAction)> observer);

// Plays once (volume kept, pan unchanged), restarts looping, or stops.
void Request(Sound which, SoundAction action);

}  // namespace Hud
