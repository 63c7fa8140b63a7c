#pragma once
// Storing and restoring a window's placement under a registry sub key, as
// the DWORD values "Left", "Top", "Width" and "Height".

#include "foundation/app/kr_reg.h"

// What placement needs of a window and of the display it sits on.
class PlacementWindow {
public:
    virtual ~PlacementWindow() = default;
    // The window's screen rectangle; false when it cannot be read.
    virtual bool GetScreenRect(int& left, int& top, int& right, int& bottom) const = 0;
    // Moves and sizes the window and repaints it.
    virtual void Move(int left, int top, int width, int height) = 0;
    // Centres the window on the desktop.
    virtual void CentreOnDesktop() = 0;
    // The primary display's full-screen client area; false when unknown.
    virtual bool GetFullScreenSize(int& width, int& height) const = 0;
};

// Writes the window's rectangle under parent\sub_key when it is not empty.
// No window: nothing happens.
void SaveWindowPlacement(const char* sub_key, KrReg& parent, PlacementWindow* window);

// Moves the window to its stored place when the stored size is its current
// size and the place is on the screen (negative coordinates taken as 0, at
// least 10 pixels inside the full-screen area); centres it on the desktop
// when nothing is stored or the size differs.  No window: nothing happens.
void RestoreWindowPlacement(const char* sub_key, KrReg& parent, PlacementWindow* window);
