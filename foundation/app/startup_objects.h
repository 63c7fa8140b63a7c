#pragma once
// The foundation's process-wide objects built before the program's entry
// point, in one fixed order (destroyed in reverse at exit):
//   0. in a copy started only to show an abort dialog: that dialog, then
//      the end of the process;
//   1. the foundation start-up (under its guard, with the fatal report);
//   2. the file lock;
//   3. the fault-location text;
//   4. the screen fader's event code (the first unique id taken);
//   5. the two event codes of the engine's named overlays.
// The INI document cache and key texts are built by the INI module on first
// use; the engine adds its own objects (dialog mouse overlay, transform and
// lighting lists, screen-shake state, sprite lists) in its half.

namespace Kr {
// Makes sure the objects exist (they are built before main; this also links
// them into any program that uses the application base).
void EnsureStartupObjects();

// Event code fired by the screen fader when a fade reaches its target.
int FaderEventCode();
// The named overlays' notification codes (which: 0 or 1).
int OverlayEventCode(int which);
}  // namespace Kr
