#pragma once
// The process-wide sound switch and volume, and whether the program is in
// the background.  Used on the main thread.

// Sound on at all (true at start); cleared when a close request is accepted.
extern bool SoundOn;
// The global sound volume percent (100 at start).
extern int SoundPercent;

// True when an application exists and its main window is not the
// foreground window (platform/foreground.h).
bool IsSoundInBackground();
