#pragma once
// The MIDI music player's bookkeeping: a list of pieces, a music-on flag, a
// pause flag and a volume.  The game plays its music as streamed Ogg files
// and never adds a piece, so every operation runs over an empty list; they
// keep the flags the sound application and the engine set.

#include <cstdint>
#include <string>
#include <vector>

class MidiMusic {
public:
    // 768 music-time units a beat.
    static constexpr std::int32_t kTicksPerBeat = 768;

    std::string fileName;
    bool pausedByFocus = false;
    std::int32_t playRequested = 0;  // 1: a looping play is wanted
    std::int32_t startPoint = -1;    // beats, -1 none
    std::int32_t loopStart = -1;
    bool initialised = false;

    // Music on or off: off unloads every piece; on restarts those whose play
    // was requested (when a sound device exists).
    static void Enable(bool on);
    static bool IsEnabled();
    // Pauses or resumes every piece with a start point.
    static void PauseAll(bool pause);
    static bool IsPaused();
    // Stops every piece.
    static void StopAll();
    // The music volume percent, applied while music is on.
    static void SetVolume(int percent);
    static int GetVolume();
    // The player's master volume for a percent, hundredths of a decibel.
    static std::int32_t MasterVolume(int percent) { return percent * 25 - 2000; }

    static std::vector<MidiMusic*>& List();
};
