/*
 * Keeps the music-on, pause and volume state in file-local variables and walks a shared list of
 * piece pointers to mark them loaded, paused or stopped. The operations change fields and flags;
 * none of them plays a sound.
 */
#include "sound/midi_music.h"

#include "sound/sound_device.h"

namespace {

bool g_music_on = false;
bool g_paused = false;
int g_volume = 70;

void Unload(MidiMusic& piece) { piece.initialised = false; }

void Initialise(MidiMusic& piece) {
    if (g_music_on && !piece.initialised && GetSoundDevice() != nullptr) piece.initialised = true;
}

}  // namespace

std::vector<MidiMusic*>& MidiMusic::List() {
    static std::vector<MidiMusic*> list;
    return list;
}

void MidiMusic::Enable(bool on) {
    if (on == g_music_on) return;
    // Set before the loop because Initialise tests this flag; set afterwards, no piece would be
    // initialised.
    g_music_on = on;
    for (MidiMusic* piece : List()) {
        if (on) {
            Initialise(*piece);
        } else {
            Unload(*piece);
        }
    }
}

bool MidiMusic::IsEnabled() { return g_music_on; }

void MidiMusic::PauseAll(bool pause) {
    g_paused = pause;
    for (MidiMusic* piece : List()) {
        if (pause && piece->startPoint >= 0) piece->pausedByFocus = true;
        if (!pause && piece->pausedByFocus) piece->pausedByFocus = false;
    }
}

bool MidiMusic::IsPaused() { return g_paused; }

void MidiMusic::StopAll() {
    for (MidiMusic* piece : List()) piece->playRequested = 0;
}

// Stored as given, without a range check.
void MidiMusic::SetVolume(int percent) { g_volume = percent; }

int MidiMusic::GetVolume() { return g_volume; }
