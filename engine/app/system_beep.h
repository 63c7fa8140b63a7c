#pragma once
// The beep a control gives when it refuses input (a full text field).  By
// default it plays the interface's short click ("UI/button_click.ogg") in
// the application's "Sound" group, so it follows the player's sound switch
// and volume; with sound off, without a sound group or without the sound
// file it is a silent beep that is only counted.  Tests install their own.

class SystemBeep {
public:
    virtual ~SystemBeep() = default;
    virtual void Beep();
};

// The click the default beep plays.
inline constexpr const char* kBeepSound = "UI/button_click.ogg";

// Beeps through the installed beep (the default one unless a test set another).
void KrSystemBeep();
// Installs beep (null: the default again); it must outlive its installation.
void SetSystemBeep(SystemBeep* beep);
// Beeps of the default beep that played, and that were silent.
int PlayedBeepCount();
int SilentBeepCount();
