#pragma once
// Which window has the user's attention.
//
// The window layer calls SetForegroundWindow when its window gains the input
// focus (with the window) and when it loses it (with null).  Until it first
// does, the desktop window counts as the foreground, so a program without a
// window of its own is never treated as being in the background.  Safe to
// read from any thread (the audio mixer reads it on every mix).

#include "platform/dialog.h"

namespace platform {

HWND GetForegroundWindow();
void SetForegroundWindow(HWND window);

// Sets the foreground window for one test and restores the old one.
class ScopedForegroundWindow {
public:
    explicit ScopedForegroundWindow(HWND window) : previous_(GetForegroundWindow()) { SetForegroundWindow(window); }
    ~ScopedForegroundWindow() { SetForegroundWindow(previous_); }
    ScopedForegroundWindow(const ScopedForegroundWindow&) = delete;
    ScopedForegroundWindow& operator=(const ScopedForegroundWindow&) = delete;

private:
    HWND previous_;
};

}  // namespace platform
