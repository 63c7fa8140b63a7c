#pragma once
// The sounds and particle bursts the play pieces set off.
//
// Sounds are the application's handles of the loading list's sound files;
// the application (which knows the list) sets where a file's handle comes
// from, tests set their own.  A one-shot effect keeps the sound's volume and
// pan and does not loop.  Bursts go to the application's particle presets
// through a sink the play screen sets; without one they are not shown.

#include <functional>
#include <string>
#include <string_view>

class SoundHandle;

namespace Pieces {

// The handle of a sound file of the loading list, or null.
SoundHandle* SoundNamed(std::string_view file);
void SetSoundSource(std::function<SoundHandle*(std::string_view)> source);
// Plays the sound once (nothing without a handle).
void PlayOnce(SoundHandle* sound);

// Particle bursts of the presets: "glorp" (a tuzzle's colour), "splat"
// (a tuzzle's colour), "sparkle", "coin".
void Burst(std::string_view preset, int colour, int x, int y);
void SetBurstSink(std::function<void(std::string_view preset, int colour, int x, int y)> sink);

}  // namespace Pieces
