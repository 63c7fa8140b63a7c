#pragma once
// The sounds of the vessel, its chambers and balls, by file name: played
// once (volume kept, pan unchanged), stopped, or given a playback rate.  The
// handle is the pieces' handle of the file (the loading list's).  Every
// request also goes to an observer that tests set.

#include <functional>
#include <string>

namespace VesselSounds {

enum class Action { kPlayOnce, kStop, kFrequency };

void PlayOnce(const char* file);
void Stop(const char* file);
// 0 (the file's own rate) or 100..100000 Hz.
void SetFrequency(const char* file, int hertz);

// Sees every request (file, action, rate for kFrequency else 0); null: none.
void SetObserver(std::function<void(const std::string& file, Action action, int value)> observer);

}  // namespace VesselSounds
